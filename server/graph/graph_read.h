// The Graph window's reading, done on a worker thread: the logs of a user listed (each read
// through to count its lines), and a log read and decoded, whole or on from where it was.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "graph/graph_log.h"
#include "graph/graph_logs.h"
#include "graph/graph_task.h"

// The first and last bytes taken of a log (at most kGraphMarkBytes each): a followed log whose
// bytes there are no longer those is another recording, or was cut back, and is read again.
constexpr std::size_t kGraphMarkBytes = 64;
struct GraphMarks {
    std::string head, tail;
    // Notes the bytes appended after those noted before.
    void took(std::string_view bytes);
};

// The largest time index read beside a log.
constexpr std::size_t kMaxTimeIndex = 16u << 20;

class GraphRead : public GraphTask {
  public:
    enum class Outcome { Read, CannotRead, Transition, NoMemory };

    // The window's order, set before the task starts.
    std::vector<std::string> userDirs;  // list the logs of these folders first, when not empty
    bool openNewest = false;            // then read the first log listed (path is set to it)
    std::string path;                   // the log to read
    // Read from its start (the column file read too), or on from where `log` was (`marks` are
    // its marks then).
    bool fromStart = true;

    // What came of it, for the window once done.
    std::vector<UserLog> logs;
    GraphLog log;
    GraphMarks marks;
    bool haveColumns = false;
    std::string columnText;
    std::string indexText;  // the log's time index, "" when it has none
    Outcome outcome = Outcome::Read;

    void run() override;

  private:
    void read();
};

// Reads `path` on from log.bytesTaken() to its end (at most `limit` bytes when it is not 0) into
// `log`, noting them in `marks`; false when the file cannot be read. `size` is the file's size.
// Stops early, true, once `stop` says so (an abandoned task).
bool readGraphBytes(const std::string& path, GraphLog& log, GraphMarks& marks, std::uint64_t limit,
                    std::uint64_t& size, const GraphTask* stop = nullptr);
