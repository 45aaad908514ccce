// The pilot's framing of the server's commands.
#include "command_reader.h"

#include <cstring>

#include "recording.h"
#include "wire/tags.h"
#include "zones.h"

namespace pilot {

namespace {

bool is(const std::uint8_t* p, const char* tag) {
    return std::memcmp(p, tag, 4) == 0;
}

// The four poll requests, which the server's poll thread may send between the two sending cycles
// of a recording request or a zone upload.
bool isPollRequest(const std::uint8_t* p) {
    for (const WireTag& t : outbound::kPolls)
        if (is(p, t.text)) return true;
    return false;
}

}  // namespace

int fixedCommandLength(const std::uint8_t* p) {
    for (const WireTag* t : outbound::kCommands) {
        if (!is(p, t->text)) continue;
        return t->bodyLength == kUploadBody ? -1 : kTagSize + t->bodyLength;
    }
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
