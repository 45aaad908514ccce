// buildPayload: reads each input whole, checks it fits its slot, pads it with zero bytes.
#include "payload_builder.h"

#include <cstdio>
#include <vector>

namespace {

// Joins the input files into one image in memory, each in its fixed slot, and writes it to disk.
// buildPayload reads the inputs in turn and returns an error text, or an empty string on success.
// Nothing is written until all inputs have been read and fit.
bool readFile(const std::string& path, std::vector<char>& contents) {
    std::FILE* file = std::fopen(path.c_str(), "rb");
    if (file == nullptr) return false;
    contents.clear();
    char chunk[65536];
    std::size_t got = 0;
    while ((got = std::fread(chunk, 1, sizeof chunk, file)) > 0)
        contents.insert(contents.end(), chunk, chunk + got);
    const bool ok = std::ferror(file) == 0;
    std::fclose(file);
    return ok;
}

}  // namespace

std::string buildPayload(const std::array<std::string, kPayloadEntries.size()>& inputs,
                         const std::string& output) {
    std::vector<char> payload;
    payload.reserve(kPayloadSize);
    std::vector<char> contents;
    for (std::size_t k = 0; k < inputs.size(); ++k) {
        const PayloadEntry& entry = kPayloadEntries[k];
        if (!readFile(inputs[k], contents))
            return std::string("cannot read ") + inputs[k] + " (" + entry.name + ")";
        if (contents.size() > entry.size)
            return inputs[k] + " is " + std::to_string(contents.size()) + " bytes, larger than " +
                   entry.name + "'s " + std::to_string(entry.size) + " bytes in Data.dat";
        // The contents go at the current end, so entries must be in order, each offset being where
        // the previous slot ends; the resize then pads up to the slot's end.
        payload.insert(payload.end(), contents.begin(), contents.end());
        payload.resize(std::size_t{entry.offset} + entry.size, '\0');
    }
    const std::string temporary = output + ".part";
    std::FILE* file = std::fopen(temporary.c_str(), "wb");
    if (file == nullptr) return "cannot create " + temporary;
    const bool written = std::fwrite(payload.data(), 1, payload.size(), file) == payload.size();
    // fclose comes first in the test, so the file is closed even after a short write.
    if (std::fclose(file) != 0 || !written) {
        std::remove(temporary.c_str());
        return "cannot write " + temporary;
    }
    // Renaming the finished file keeps a failed write from damaging an earlier output.
    if (std::rename(temporary.c_str(), output.c_str()) != 0) {
        std::remove(temporary.c_str());
        return "cannot replace " + output;
    }
    return "";
}
