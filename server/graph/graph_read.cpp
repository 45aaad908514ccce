// GraphRead: the user's logs listed and a log read, on the Graph's worker thread.
#include "graph/graph_read.h"

#include <new>

#include "base/time_index.h"
#include "platform/files.h"
#include "recorder/column_file.h"
#include "recorder/log_reader.h"

namespace {

constexpr std::size_t kReadPiece = 4u << 20;
constexpr std::size_t kMaxColumnFile = 1u << 20;
constexpr std::size_t kTransitionHeadSize = 16;  // "Transition Num: "

}  // namespace

void GraphMarks::took(std::string_view bytes) {
    if (head.size() < kGraphMarkBytes) head.append(bytes.substr(0, kGraphMarkBytes - head.size()));
    if (bytes.size() >= kGraphMarkBytes) {
        tail.assign(bytes.substr(bytes.size() - kGraphMarkBytes));
    } else {
        tail.append(bytes);
        if (tail.size() > kGraphMarkBytes) tail.erase(0, tail.size() - kGraphMarkBytes);
    }
}

bool readGraphBytes(const std::string& path, GraphLog& log, GraphMarks& marks, std::uint64_t limit,
                    std::uint64_t& size, const GraphTask* stop) {
    std::string bytes;
    std::uint64_t read = 0;
    for (;;) {
        std::size_t piece = kReadPiece;
        if (limit != 0 && limit - read < piece) piece = static_cast<std::size_t>(limit - read);
        if (piece == 0) return true;
        if (!files::readFrom(path, log.bytesTaken(), piece, bytes, size)) return false;
        if (bytes.empty()) return true;
        log.append(bytes);
        marks.took(bytes);
        read += bytes.size();
        if (bytes.size() < piece) return true;  // the file's end
        if (stop != nullptr && stop->abandoned()) return true;
    }
}

void GraphRead::run() {
    try {
        if (!userDirs.empty()) {
            logs = userLogs(userDirs, this);
            if (openNewest) {
                if (logs.empty()) return;
                path = logs.front().path;
            }
        }
        if (!path.empty() && !abandoned()) read();
    } catch (const std::bad_alloc&) {
        // What was read is given up whole: the window says so once and reads no more of it.
        log.reset(nullptr);
        logs.clear();
        outcome = Outcome::NoMemory;
    }
}

void GraphRead::read() {
    std::uint64_t size = 0;
    if (fromStart) {
        haveColumns = files::readWholeFile(path + kColumnFileSuffix, kMaxColumnFile, columnText) ==
                      files::FileRead::Read;
        if (!haveColumns) columnText.clear();
        const bool haveIndex = files::readWholeFile(path + kTimeIndexSuffix, kMaxTimeIndex,
                                                    indexText) == files::FileRead::Read;
        if (!haveIndex) indexText.clear();
        log.reset(haveColumns ? &columnText : nullptr, haveIndex ? &indexText : nullptr);
        marks = GraphMarks();
        std::string head;
        if (!files::readFrom(path, 0, kTransitionHeadSize, head, size)) {
            outcome = Outcome::CannotRead;
            return;
        }
        // A transition log (its column file says so, or its first line is a crossing record) is
        // not a flight log: kes-log reads it.
        ColumnFile columns;
        std::string damage;
        if (looksLikeTransitionLog(head) ||
            (haveColumns && readColumnFile(columnText, columns, damage) &&
             columns.kind == ColumnFile::Kind::Transition)) {
            outcome = Outcome::Transition;
            return;
        }
    }
    if (!readGraphBytes(path, log, marks, 0, size, this)) outcome = Outcome::CannotRead;
}
