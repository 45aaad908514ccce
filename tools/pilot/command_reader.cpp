// The pilot's framing of the server's commands.
#include "command_reader.h"

#include <cstring>

#include "recording.h"
#include "zones.h"

namespace pilot {

namespace {

bool is(const std::uint8_t* p, const char* tag) {
    return std::memcmp(p, tag, 4) == 0;
}

// The four poll requests, which the server's poll thread may send between the two sending cycles
// of a recording request or a zone upload.
bool isPollRequest(const std::uint8_t* p) {
    return is(p, "radi") || is(p, "elec") || is(p, "gpso") || is(p, "navi");
}

}  // namespace

int fixedCommandLength(const std::uint8_t* p) {
    static const char* four[] = {"radi", "elec", "gpso", "navi", "rego", "rest", "deat", "quit"};
    for (const char* t : four)
        if (is(p, t)) return 4;
    if (is(p, "eng1") || is(p, "eng2") || is(p, "eng3") || is(p, "eng4") || is(p, "engt"))
        return 12;
    if (is(p, "regs")) return 4 + static_cast<int>(kRecordingRequestSize);
    if (is(p, "actt")) return 8;
    if (is(p, "loat")) return -1;
    return 0;
}

void CommandReader::feed(const std::uint8_t* bytes, std::size_t n, std::vector<Command>& out) {
    buf_.insert(buf_.end(), bytes, bytes + n);
    while (takeOne(out)) {
    }
}

// A poll request right after "regs" or "loat" is the poll thread's, not the start of the block:
// a recording request starts with an identifier (-2 to 908) and a zone file with a count (0 to
// 128), and four lower-case letters read as either are far out of those ranges.
bool CommandReader::takeInterleavedRequest(std::vector<Command>& out) {
    if (buf_.size() < 8 || !isPollRequest(buf_.data() + 4)) return false;
    out.push_back({std::string(buf_.begin() + 4, buf_.begin() + 8), {}, false});
    buf_.erase(buf_.begin() + 4, buf_.begin() + 8);
    return true;
}

bool CommandReader::takeOne(std::vector<Command>& out) {
    if (buf_.size() < 4) return false;
    const int len = fixedCommandLength(buf_.data());
    if (len == 0) {
        buf_.erase(buf_.begin());
        ++unknown_;
        return true;
    }
    const std::string tag(buf_.begin(), buf_.begin() + 4);
    if ((tag == "regs" || tag == "loat") && takeInterleavedRequest(out)) return true;
    std::size_t total = 0;
    if (len > 0) {
        total = static_cast<std::size_t>(len);
    } else {
        std::size_t length = 0;
        switch (scanZoneUpload(buf_.data() + 4, buf_.size() - 4, length)) {
            case UploadScan::NeedMore:
                return false;
            case UploadScan::Bad:
                // The file cannot be delimited: report it and read on after the tag.
                out.push_back({tag, {}, true});
                buf_.erase(buf_.begin(), buf_.begin() + 4);
                return true;
            case UploadScan::Complete:
                total = 4 + length;
                break;
        }
    }
    if (buf_.size() < total) return false;
    out.push_back({tag, Bytes(buf_.begin() + 4, buf_.begin() + static_cast<long>(total)), false});
    buf_.erase(buf_.begin(), buf_.begin() + static_cast<long>(total));
    return true;
}

}  // namespace pilot
