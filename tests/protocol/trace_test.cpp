// The latency trace: its ring (laps, a full ring's drops, producers on several threads while the
// consumer drains, under ThreadSanitizer with the protocol tests), the writer's file, a traced
// server on loopback, no trace without KES_TRACE, and a trace into a pipe nobody reads, which must
// not hold up the exit.
#include "base/trace.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <cstring>
#include <filesystem>
#include <thread>
#include <vector>

#include "net/cycle/send_cycle.h"
#include "platform/threads.h"
#include "temp_dir.h"
#include "test_client.h"
#include "test_server.h"
#include "wire/sections.h"
#include "wire/tags.h"
#include "wire_bytes.h"

namespace {

// The sequence number stands for the push order and the slot for the producing thread, so the ring
// tests can recognise each record when it comes out.
trace::Record numbered(std::uint32_t seq, std::uint8_t producer = 0) {
    trace::Record r{};
    r.seq = seq;
    r.slot = producer;
    return r;
}

TEST(TraceRing, KeepsTheOrderLapAfterLap) {
    // Three records a round do not divide the 8 cells evenly, so the lap boundary falls at a
    // different place in the batch from lap to lap: round 2 pushes records 6, 7 and 8, with 8
    // already on the second lap.
    trace::Ring ring(8);
    trace::Record out[8];
    std::uint32_t pushed = 0, drained = 0;
    for (int round = 0; round < 100; ++round) {  // 300 records through 8 cells
        for (int k = 0; k < 3; ++k) ASSERT_TRUE(ring.push(numbered(pushed++)));
        const int n = ring.drain(out, 8);
        ASSERT_EQ(n, 3);
        for (int k = 0; k < n; ++k) ASSERT_EQ(out[k].seq, drained++);
    }
    EXPECT_EQ(ring.dropped(), 0u);
    // Draining an empty ring returns 0 at once instead of waiting for a record.
    EXPECT_EQ(ring.drain(out, 8), 0);
}

TEST(TraceRing, AFullRingDropsTheNewRecordsAndCountsThem) {
    trace::Ring ring(8);
    // Pushes 0 to 7 fill the ring and return true; 8, 9 and 10 return false. The refused records
    // are the new ones, so the drain below must still give 0 to 7 untouched.
    for (std::uint32_t k = 0; k < 11; ++k) EXPECT_EQ(ring.push(numbered(k)), k < 8) << k;
    EXPECT_EQ(ring.dropped(), 3u);
    trace::Record out[16];
    ASSERT_EQ(ring.drain(out, 16), 8);
    for (std::uint32_t k = 0; k < 8; ++k) EXPECT_EQ(out[k].seq, k);
    // Drained, it takes records again; the count stays.
    EXPECT_TRUE(ring.push(numbered(11)));
    ASSERT_EQ(ring.drain(out, 16), 1);
    EXPECT_EQ(out[0].seq, 11u);
    EXPECT_EQ(ring.dropped(), 3u);
}

TEST(TraceRing, ProducersOnManyThreadsLoseOnlyWhatIsCounted) {
    constexpr int kProducers = 4;
    constexpr std::uint32_t kEach = 20000;
    trace::Ring ring(256);
    // Counts the producers still pushing. They ignore the result of push, because a refused record
    // shows up in the ring's own drop count.
    std::atomic<int> running{kProducers};
    std::vector<std::thread> producers;
    for (int p = 0; p < kProducers; ++p) {
        producers.emplace_back([&ring, &running, p] {
            for (std::uint32_t k = 0; k < kEach; ++k)
                ring.push(numbered(k, static_cast<std::uint8_t>(p)));
            // Comes after the thread's last push, so a consumer that reads 0 knows that no more
            // records will follow.
            running.fetch_sub(1);
        });
    }
    std::uint32_t next[kProducers] = {};  // each producer's records come in its own order
    std::uint32_t got = 0;
    trace::Record out[64];
    for (bool last = false; !last;) {
        // Read before the drain, not after it: once this sees 0, every push is over, so an empty
        // drain that follows really means an empty ring. In the other order, records pushed
        // between the two steps could be left behind.
        last = running.load() == 0;
        const int n = ring.drain(out, 64);
        for (int k = 0; k < n; ++k) {
            const trace::Record& r = out[k];
            ASSERT_LT(r.slot, kProducers);
            // Drops leave gaps, so a number may jump ahead but never go back. After record 5 the
            // next expected is 6: 9 passes, with 6 to 8 dropped, while a second 5 or a late 4
            // fails.
            ASSERT_GE(r.seq, next[r.slot]);
            next[r.slot] = r.seq + 1;
        }
        got += static_cast<std::uint32_t>(n);
        // One drain takes at most 64 of up to 256 waiting records, so the loop ends only on a
        // drain that comes back empty after the producers are done.
        if (n > 0) last = false;
    }
    for (auto& t : producers) t.join();
    got += static_cast<std::uint32_t>(ring.drain(out, 64));
    // Each of the 4 x 20000 = 80000 pushes must be either drained or counted as dropped, whatever
    // the thread timing was.
    EXPECT_EQ(got + ring.dropped(), kProducers * kEach);
    EXPECT_GT(got, 0u);
}

// The records of a trace file, after checking its header.
std::vector<trace::Record> readTrace(const TempDir& dir, const std::string& name) {
    // The header is 16 bytes, 8 of magic and 8 of counter frequency, and the records follow as raw
    // memory. The checks are EXPECTs because an ASSERT cannot be used in a function that returns a
    // value; a file too short for the header gives an empty list.
    const std::string bytes = dir.read(name);
    EXPECT_GE(bytes.size(), 16u);
    if (bytes.size() < 16) return {};
    EXPECT_EQ(std::memcmp(bytes.data(), trace::kFileMagic, 8), 0);
    std::int64_t frequency = 0;
    std::memcpy(&frequency, bytes.data() + 8, 8);
    EXPECT_EQ(frequency, threads::counterFrequency());
    EXPECT_EQ((bytes.size() - 16) % sizeof(trace::Record), 0u);
    std::vector<trace::Record> records((bytes.size() - 16) / sizeof(trace::Record));
    if (!records.empty()) std::memcpy(records.data(), bytes.data() + 16, bytes.size() - 16);
    return records;
}

std::uint8_t stage(trace::Stage s) {
    return static_cast<std::uint8_t>(s);
}

TEST(Trace, TheWriterEmptiesTheRingIntoTheFile) {
    TempDir dir;
    ASSERT_TRUE(trace::start(dir.file("trace.bin").c_str()));
    EXPECT_TRUE(trace::on());
    trace::received();
    trace::framed(2, tagWord("navi"));
    trace::reached(trace::Stage::Stored);
    trace::reached(trace::Stage::ViewDone, 3);
    const std::uint32_t cycle = trace::cycleTaken(1);
    trace::sent(cycle, 1, "radi", 4);
    trace::stop();
    EXPECT_FALSE(trace::on());
    trace::reached(trace::Stage::ViewDone);  // after the stop: not traced

    const std::vector<trace::Record> r = readTrace(dir, "trace.bin");
    ASSERT_EQ(r.size(), 6u);
    using S = trace::Stage;
    const S stages[] = {S::Received, S::Framed,     S::Stored,
                        S::ViewDone, S::CycleTaken, S::SendReturned};
    for (std::size_t k = 0; k < r.size(); ++k) {
        EXPECT_EQ(r[k].stage, stage(stages[k])) << k;
        if (k > 0) {
            EXPECT_LE(r[k - 1].counter, r[k].counter) << k;
        }
    }
    for (int k : {0, 1, 2, 3}) {
        EXPECT_EQ(r[k].seq, r[0].seq);
        EXPECT_EQ(r[k].slot, 2);
        EXPECT_EQ(r[k].tag, tagWord("navi"));
        EXPECT_EQ(r[k].count, k == 3 ? 3 : 0);
    }
    EXPECT_EQ(r[4].seq, cycle);
    EXPECT_EQ(r[5].seq, cycle);
    EXPECT_NE(cycle, r[0].seq);
    EXPECT_EQ(r[5].tag, tagWord("radi"));
    EXPECT_EQ(r[5].slot, 1);
}

// A traced server on loopback: the connection thread stamps the receive, the framing and the
// store of each section, and a request's send is stamped in its cycle.
TEST(Trace, ATracedServerStampsEachSectionsStages) {
    TempDir dir;
    ASSERT_TRUE(trace::start(dir.file("trace.bin").c_str()));
    {
        TestServer server(2);
        auto client = admitted(server, "ABC");
        UserSlot& s = server.state.slots.slot(0);
        ASSERT_TRUE(TestServer::waitFor([&] { return s.admitted.load() == kOn; }));
        s.windows[kNavigationViewEntry] = 0x55;  // a Navigation view, told of the snapshot
        EXPECT_EQ(sendInCycle(s, "navi", 4), SendResult::Sent);
        // One send, so one receive: the "cont" and the "navi" behind it.
        ASSERT_TRUE(
            client->send("cont" + wire::u32(7) + "navi\x01" + std::string(kNavBodySize - 1, '\0')));
        ASSERT_TRUE(TestServer::waitFor([&] { return server.gui.privates().size() == 1; }));
    }
    trace::stop();

    const std::vector<trace::Record> r = readTrace(dir, "trace.bin");
    auto find = [&](trace::Stage st, std::uint32_t tag) -> const trace::Record* {
        for (const trace::Record& x : r)
            if (x.stage == stage(st) && x.tag == tag) return &x;
        return nullptr;
    };
    const auto navi = tagWord("navi"), cont = tagWord("cont");
    const trace::Record* received = find(trace::Stage::Received, navi);
    const trace::Record* framed = find(trace::Stage::Framed, navi);
    const trace::Record* stored = find(trace::Stage::Stored, navi);
    const trace::Record* contFramed = find(trace::Stage::Framed, cont);
    const trace::Record* sent = find(trace::Stage::SendReturned, navi);
    ASSERT_TRUE(received && framed && stored && contFramed && sent);
    EXPECT_EQ(framed->seq, received->seq);
    EXPECT_EQ(stored->seq, received->seq);
    EXPECT_NE(contFramed->seq, received->seq);  // a section of its own, from the same receive
    EXPECT_EQ(find(trace::Stage::Received, cont)->counter, received->counter);
    EXPECT_LE(received->counter, framed->counter);
    EXPECT_LE(framed->counter, stored->counter);
    EXPECT_EQ(received->slot, 0);
    EXPECT_EQ(sent->slot, 0);
    EXPECT_LE(sent->counter, received->counter);  // the request went out before the answer came
}

TEST(Trace, WithoutKesTraceNothingIsTraced) {
    TempDir dir;
    const std::filesystem::path before = std::filesystem::current_path();
    // Working inside the empty temporary folder means that a trace file created under a relative
    // name would be caught by the emptiness check at the end.
    std::filesystem::current_path(dir.path);
    for (const char* value : {static_cast<const char*>(nullptr), ""}) {
        // The null entry stands for a variable that is not there at all, which setenv cannot
        // express.
        if (value == nullptr)
            unsetenv("KES_TRACE");
        else
            setenv("KES_TRACE", value, 1);
        EXPECT_FALSE(trace::startFromEnvironment());
        EXPECT_FALSE(trace::on());
    }
    unsetenv("KES_TRACE");
    // The working folder belongs to the whole process, so it is put back for the tests that
    // follow.
    std::filesystem::current_path(before);
    EXPECT_TRUE(std::filesystem::is_empty(dir.path));
}

// A FIFO whose reader stops reading: once the pipe is full the writer is held in its write, and
// stop gives it up within about a second instead of waiting as long as the write does. Last in
// the file: the writer ends only when the test reads the pipe empty.
TEST(Trace, StopGivesUpOnAWriterHeldByAPipeNobodyReads) {
    TempDir dir;
    const std::string fifo = dir.file("trace.fifo");
    ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
    // The reader end is open (so that the writer's open returns) and nobody reads it.
    const int reader = ::open(fifo.c_str(), O_RDONLY | O_NONBLOCK);
    ASSERT_GE(reader, 0);
    ASSERT_TRUE(trace::start(fifo.c_str()));
    // Far more than a pipe holds: the writer is held in a write from here on.
    for (int k = 0; k < 20000; ++k) trace::framed(k % 8, tagWord("navi"));
    threads::sleepMs(50);
    const auto before = std::chrono::steady_clock::now();
    trace::stop();
    const auto waited = std::chrono::steady_clock::now() - before;
    EXPECT_FALSE(trace::on());
    EXPECT_GE(waited, std::chrono::milliseconds(900));  // it did wait for the writer
    EXPECT_LT(waited, std::chrono::seconds(3));
    // Read empty, the pipe lets the writer finish and close it: the reader sees its end.
    ASSERT_EQ(fcntl(reader, F_SETFL, 0), 0);
    char bytes[65536];
    std::size_t total = 0;
    for (ssize_t n; (n = ::read(reader, bytes, sizeof bytes)) > 0;)
        total += static_cast<std::size_t>(n);
    ::close(reader);
    EXPECT_GT(total, 65536u);
}

}  // namespace
