// The latency trace's ring, its trace points and the thread that writes it to the file.
#include "base/trace.h"

#include <cstdlib>
#include <cstring>
#include <new>

#include "base/little_endian.h"
#include "platform/output_file.h"
#include "platform/threads.h"

namespace trace {

Ring::Ring(std::uint32_t capacity)
    : cells_(new (std::nothrow) Cell[capacity]), mask_(capacity - 1) {
    if (allocated()) reset();
}

void Ring::reset() {
    for (std::uint32_t i = 0; i <= mask_; ++i) cells_[i].turn.store(i, std::memory_order_relaxed);
    head_.store(0, std::memory_order_relaxed);
    tail_ = 0;
    dropped_.store(0, std::memory_order_relaxed);
}

// A cell is free for position p when its turn is p, and filled when it is p + 1; the consumer
// frees it for the position one lap on. Positions wrap round at 2^32, differences stay signed.
bool Ring::push(const Record& record) {
    if (!allocated()) return false;  // a ring never allocated holds nothing
    std::uint32_t pos = head_.load(std::memory_order_relaxed);
    for (;;) {
        Cell& cell = cells_[pos & mask_];
        const std::uint32_t turn = cell.turn.load(std::memory_order_acquire);
        const auto lead = static_cast<std::int32_t>(turn - pos);
        if (lead == 0) {
            if (head_.compare_exchange_weak(pos, pos + 1, std::memory_order_relaxed)) {
                cell.record = record;
                cell.turn.store(pos + 1, std::memory_order_release);
                return true;
            }
        } else if (lead < 0) {
            dropped_.fetch_add(1, std::memory_order_relaxed);
            return false;
        } else {
            pos = head_.load(std::memory_order_relaxed);
        }
    }
}

int Ring::drain(Record* out, int max) {
    int n = 0;
    while (n < max) {
        Cell& cell = cells_[tail_ & mask_];
        if (cell.turn.load(std::memory_order_acquire) != tail_ + 1) break;
        out[n++] = cell.record;
        cell.turn.store(tail_ + mask_ + 1, std::memory_order_release);
        ++tail_;
    }
    return n;
}

std::atomic<bool> tracing{false};

namespace {

constexpr int kBatch = 4096;        // records written at once
constexpr int kWritePeriodMs = 10;  // how often the writer looks at the ring
constexpr int kStopWaitMs = 1000;   // how long stop waits for the writer's last write

// The process's trace. Made at the first start and never freed: a trace point that read on()
// just before stop may still push into the ring.
struct Tracer {
    Ring ring{kCapacity};
    Record batch[kBatch];
    std::unique_ptr<OutputFile> file;
    std::atomic<bool> writing{false};  // the writer's run flag
    std::atomic<bool> ended{true};     // the writer has closed the file
    std::uint32_t dropsWritten = 0;
};
Tracer* tracer = nullptr;

// Of the connection thread: the stamp of its last receive, and the section framed last, which
// the snapshot store and the view it tells (while the thread waits) stamp their stages with.
std::atomic<std::int64_t> lastReceive{0};
std::atomic<std::uint32_t> sectionSeq{0};
std::atomic<std::uint32_t> sectionTag{0};
std::atomic<std::uint8_t> sectionSlot{kNoSlot};

std::atomic<std::uint32_t> nextSeq{0};

std::uint8_t slotByte(int slot) {
    return slot >= 0 && slot < kNoSlot ? static_cast<std::uint8_t>(slot) : kNoSlot;
}

void add(Stage stage, std::int64_t counter, std::uint32_t seq, std::uint32_t tag, std::uint8_t slot,
         int count = 0) {
    if (!tracing.load(std::memory_order_acquire)) return;  // stopped meanwhile
    Record r{};
    r.counter = counter;
    r.seq = seq;
    r.tag = tag;
    r.stage = static_cast<std::uint8_t>(stage);
    r.slot = slot;
    r.count = static_cast<std::uint16_t>(count);
    tracer->ring.push(r);
}

void writeRecords(Tracer& t, const Record* records, int count) {
    t.file->write(reinterpret_cast<const char*>(records),
                  static_cast<std::size_t>(count) * sizeof(Record));
}

// Empties the ring into the file, then adds the drop count when it grew.
void writeOut(Tracer& t) {
    for (int n; (n = t.ring.drain(t.batch, kBatch)) > 0;) writeRecords(t, t.batch, n);
    const std::uint32_t dropped = t.ring.dropped();
    if (dropped == t.dropsWritten) return;
    t.dropsWritten = dropped;
    Record drops{};
    drops.counter = dropped;
    drops.stage = static_cast<std::uint8_t>(Stage::Drops);
    drops.slot = kNoSlot;
    writeRecords(t, &drops, 1);
}

void writerBody(void* arg) {
    Tracer& t = *static_cast<Tracer*>(arg);
    threads::lowerOwnPriority();
    while (t.writing.load(std::memory_order_acquire)) {
        writeOut(t);
        threads::sleepMs(kWritePeriodMs);
    }
    writeOut(t);
    t.file.reset();
    t.ended.store(true, std::memory_order_release);
}

}  // namespace

bool start(const char* path) {
    if (tracer == nullptr) tracer = new (std::nothrow) Tracer;
    if (tracer == nullptr || !tracer->ring.allocated() ||
        !tracer->ended.load(std::memory_order_acquire))
        return false;
    Tracer& t = *tracer;
    t.file = createOutputFile(path);
    if (!t.file) return false;
    char header[16];
    std::memcpy(header, kFileMagic, 8);
    const std::int64_t frequency = threads::counterFrequency();
    std::memcpy(header + 8, &frequency, 8);
    t.file->write(header, sizeof header);
    t.ring.reset();
    t.dropsWritten = 0;
    t.writing.store(true, std::memory_order_relaxed);
    t.ended.store(false, std::memory_order_relaxed);
    if (!threads::start(writerBody, &t)) {
        t.file.reset();
        t.writing.store(false, std::memory_order_relaxed);
        t.ended.store(true, std::memory_order_relaxed);
        return false;
    }
    tracing.store(true, std::memory_order_release);
    return true;
}

bool startFromEnvironment() {
    const char* path = std::getenv("KES_TRACE");
    return path != nullptr && *path != 0 && start(path);
}

void stop() {
    if (tracer == nullptr || tracer->ended.load(std::memory_order_acquire)) return;
    tracing.store(false, std::memory_order_relaxed);
    tracer->writing.store(false, std::memory_order_release);
    // A file that takes no more bytes (a pipe nobody reads) holds the writer in its write: the
    // exit waits for it a second at most and goes on without the rest of the trace.
    const std::int64_t until = threads::monotonicMs() + kStopWaitMs;
    while (!tracer->ended.load(std::memory_order_acquire) && threads::monotonicMs() < until)
        threads::sleepMs(1);
}

void received() {
    lastReceive.store(threads::counterNow(), std::memory_order_relaxed);
}

void framed(int slot, std::uint32_t tag) {
    const std::int64_t now = threads::counterNow();
    const std::uint32_t seq = nextSeq.fetch_add(1, std::memory_order_relaxed);
    const std::uint8_t s = slotByte(slot);
    sectionSeq.store(seq, std::memory_order_relaxed);
    sectionTag.store(tag, std::memory_order_relaxed);
    sectionSlot.store(s, std::memory_order_relaxed);
    add(Stage::Received, lastReceive.load(std::memory_order_relaxed), seq, tag, s);
    add(Stage::Framed, now, seq, tag, s);
}

void reached(Stage stage, int count) {
    add(stage, threads::counterNow(), sectionSeq.load(std::memory_order_relaxed),
        sectionTag.load(std::memory_order_relaxed), sectionSlot.load(std::memory_order_relaxed),
        count);
}

std::uint32_t cycleTaken(int slot) {
    const std::uint32_t seq = nextSeq.fetch_add(1, std::memory_order_relaxed);
    add(Stage::CycleTaken, threads::counterNow(), seq, 0, slotByte(slot));
    return seq;
}

void sent(std::uint32_t seq, int slot, const void* bytes, int length) {
    const std::int64_t now = threads::counterNow();
    unsigned char tag[4] = {};
    if (length > 0) std::memcpy(tag, bytes, length < 4 ? static_cast<std::size_t>(length) : 4u);
    add(Stage::SendReturned, now, seq, le::getU32(tag), slotByte(slot));
}

}  // namespace trace
