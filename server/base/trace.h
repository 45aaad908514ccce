// The latency trace: a timestamp at each stage of a section's way through the server and of each
// send, kept in a preallocated ring that a low-priority thread writes to a file. Started when
// KES_TRACE names a file; the file's layout is in docs/performance.md.
#pragma once

#include <atomic>
#include <cstdint>
#include <memory>

namespace trace {

enum class Stage : std::uint8_t {
    Received = 1,   // the receive that brought the section's last bytes returned
    Framed,         // the framing handed the whole section to its handler
    Stored,         // the snapshot is in the user's area, its view not yet told
    PortEntered,    // the gui port was asked to tell the view (connection thread)
    ViewEntered,    // the view's refresh began (GUI thread)
    ViewFormatted,  // the view has the texts of its controls
    ViewDone,       // the view set its last control
    CycleTaken,     // a sender took the user's sending cycle
    SendReturned,   // a send inside that cycle returned
    Drops,          // no stage: `counter` holds the records dropped so far
};

// One record of the file, as it lies in memory on both platforms (little-endian).
struct Record {
    std::int64_t counter;  // threads::counterNow() at the stage; the drop count for Drops
    std::uint32_t seq;     // the same for every stage of one section, or of one sending cycle
    std::uint32_t tag;     // the section's tag as a little-endian word (tagWord), or the sent
                           // bytes' first four; 0 for none
    std::uint8_t stage;    // a Stage
    std::uint8_t slot;     // the user's slot; kNoSlot for none
    std::uint16_t count;   // for ViewDone the controls the refresh set; 0 otherwise
    std::uint8_t reserved[4];
};
static_assert(sizeof(Record) == 24, "the file's record is 24 bytes");

constexpr std::uint8_t kNoSlot = 0xFF;
// The file opens with these 8 bytes and the counter's ticks a second (8 bytes).
constexpr char kFileMagic[8] = {'K', 'E', 'S', 'T', 'R', 'C', '1', 0};

// A bounded ring of records for any number of producers and one consumer, lock-free: a record
// that finds the ring full is dropped and counted. Allocates only when constructed.
class Ring {
  public:
    explicit Ring(std::uint32_t capacity);  // a power of two
    // False when its cells could not be allocated; such a ring must not be used.
    bool allocated() const { return cells_ != nullptr; }

    // Adds the record; false (and one more drop) when the ring is full.
    bool push(const Record& record);
    // Moves up to `max` of the oldest records into `out`; the count moved. One consumer only.
    int drain(Record* out, int max);
    // Records dropped since construction or the last reset.
    std::uint32_t dropped() const { return dropped_.load(std::memory_order_relaxed); }
    // Empties the ring and its drop count; only while nobody pushes or drains.
    void reset();

  private:
    struct Cell {
        std::atomic<std::uint32_t> turn;  // the position that may fill it next, +1 once filled
        Record record;
    };
    std::unique_ptr<Cell[]> cells_;
    std::uint32_t mask_;
    std::atomic<std::uint32_t> head_{0};
    std::uint32_t tail_ = 0;
    std::atomic<std::uint32_t> dropped_{0};
};

// Whether the process traces; every trace point reads it first.
extern std::atomic<bool> tracing;
inline bool on() {
    return tracing.load(std::memory_order_relaxed);
}

constexpr std::uint32_t kCapacity = 1u << 16;  // records; some five seconds of 63 busy pilots

// Creates the file, writes its header and starts the writer thread; then on() is true. False,
// tracing nothing, when the file cannot be made or the thread not started. Not while tracing.
bool start(const char* path);
// start(KES_TRACE) when that variable names a file; false otherwise.
bool startFromEnvironment();
// Ends the trace: on() false, the writer writes what the ring holds, the drop count and closes
// the file. Returns after the file is closed, or after a second when the writer is still held in
// a write (a pipe nobody reads): the process may then end without the rest of the trace, and
// the writer ends when its write returns.
void stop();

// The trace points; each is called only when on().
// Connection thread: a receive returned data (stamped into the sections it completes).
void received();
// Connection thread: the section of `tag` is complete; it gets its sequence number, and its
// Received and Framed records are written.
void framed(int slot, std::uint32_t tag);
// A later stage of the section framed last (the snapshot store and the view it tells, which the
// connection thread waits for); `count` goes into the record.
void reached(Stage stage, int count = 0);
// A sender took `slot`'s sending cycle: the cycle's sequence number, for its sends.
std::uint32_t cycleTaken(int slot);
// A send of `bytes` in the cycle `seq` returned.
void sent(std::uint32_t seq, int slot, const void* bytes, int length);

}  // namespace trace
