// The pilot's answers to the server's requests and commands, checked byte for byte by a scripted
// fake server on loopback.
#include <arpa/inet.h>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>
#include <cmath>
#include <cstring>
#include <functional>
#include <memory>
#include <thread>

#include "pilot.h"
#include "recording.h"
#include "zones.h"

using namespace pilot;

namespace {

Bytes bytesOf(const std::string& s) {
    return Bytes(s.begin(), s.end());
}
std::string tagOf(const Bytes& b) {
    return std::string(b.begin(), b.begin() + std::min<std::size_t>(4, b.size()));
}

// The server's side of one connection: greets, takes the first message, answers it, then sends
// what the test says and reads what the pilot answers.
class FakeServer {
  public:
    FakeServer() {
        listen_ = ::socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in a{};
        a.sin_family = AF_INET;
        a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        ::bind(listen_, reinterpret_cast<sockaddr*>(&a), sizeof a);
        ::listen(listen_, 4);
        socklen_t len = sizeof a;
        ::getsockname(listen_, reinterpret_cast<sockaddr*>(&a), &len);
        port = ntohs(a.sin_port);
    }
    ~FakeServer() {
        if (fd_ >= 0) ::close(fd_);
        ::close(listen_);
    }
    // Accepts the pilot, greets it and returns its first message (160 bytes for INITUSER).
    Bytes accept(std::size_t firstMessage = std::size_t{initUserLayout::kSize}) {
        pollfd p{listen_, POLLIN, 0};
        if (::poll(&p, 1, 5000) <= 0) return {};
        fd_ = ::accept(listen_, nullptr, nullptr);
        send(bytesOf(kGreeting));
        return read(firstMessage);
    }
    void send(const Bytes& b) {
        ASSERT_EQ(::send(fd_, b.data(), b.size(), MSG_NOSIGNAL), static_cast<ssize_t>(b.size()));
    }
    void send(const std::string& s) { send(bytesOf(s)); }
    Bytes read(std::size_t n, int timeoutMs = 5000) {
        Bytes out;
        while (out.size() < n) {
            pollfd p{fd_, POLLIN, 0};
            if (::poll(&p, 1, timeoutMs) <= 0) break;
            std::uint8_t buf[4096];
            const ssize_t got = ::recv(fd_, buf, std::min(sizeof buf, n - out.size()), 0);
            if (got <= 0) break;
            out.insert(out.end(), buf, buf + got);
        }
        return out;
    }
    // True when the pilot closed the connection within timeoutMs, nothing arriving first.
    bool closedByPilot(int timeoutMs = 5000) {
        pollfd p{fd_, POLLIN, 0};
        if (::poll(&p, 1, timeoutMs) <= 0) return false;
        std::uint8_t c;
        return ::recv(fd_, &c, 1, 0) <= 0;
    }
    // Nothing arrives within timeoutMs.
    bool quiet(int timeoutMs) {
        pollfd p{fd_, POLLIN, 0};
        return ::poll(&p, 1, timeoutMs) == 0;
    }
    int port = 0;

  private:
    int listen_ = -1;
    int fd_ = -1;
};

struct Session {
    FakeServer server;
    std::unique_ptr<Pilot> pilot;
    Bytes initUser;

    explicit Session(PilotOptions o = {}) {
        o.port = server.port;
        pilot = std::make_unique<Pilot>(o);
        std::thread connecting([&] { pilot->connect(); });
        initUser = server.accept();
        Bytes key(8);
        putI32(key.data(), 0x12345678);
        putI32(key.data() + 4, -2);
        server.send(key);
        connecting.join();
        pilot->start(-1);
    }
    ~Session() { pilot->stop(); }
    // A "cont" from the pilot, as its value.
    std::uint32_t ack() {
        const Bytes b = server.read(8);
        EXPECT_EQ(tagOf(b), "cont");
        return b.size() == 8 ? getU32(b.data() + 4) : 0xffffffffu;
    }
};

bool waitFor(const std::function<bool()>& condition, int timeoutMs = 5000) {
    for (int waited = 0; waited < timeoutMs; waited += 5) {
        if (condition()) return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    return condition();
}

Bytes order(const char* tag, std::int32_t mode, std::int32_t action) {
    Bytes b = bytesOf(tag);
    b.resize(12);
    putI32(b.data() + 4, mode);
    putI32(b.data() + 8, action);
    return b;
}

}  // namespace

TEST(PilotRequests, InitUserCarriesEveryFieldInItsPlace) {
    PilotOptions o;
    o.callsign = "ALPHA";
    o.bufferSize = 102399;
    o.transferRate = 4321;
    o.userType = "student";
    o.maker = "Beech";
    o.model = std::string(40, 'M');  // longer than its field: cut at 36 bytes
    o.engineCount = 2;
    o.engineType = "turboprop";  // longer than its field: cut at 8 bytes
    Session s(o);
    const Bytes& m = s.initUser;
    ASSERT_EQ(m.size(), std::size_t{initUserLayout::kSize});
    EXPECT_EQ(std::string(m.begin(), m.begin() + 8), "INITUSER");
    EXPECT_EQ(getI32(m.data() + 8), 102399);
    EXPECT_EQ(getI32(m.data() + 12), 4321);
    EXPECT_EQ(getText(m.data() + 16, 32), "ALPHA");
    EXPECT_EQ(getText(m.data() + 48, 32), "student");
    EXPECT_EQ(getText(m.data() + 80, 32), "Beech");
    EXPECT_EQ(getText(m.data() + 112, 36), std::string(36, 'M'));
    EXPECT_EQ(getI32(m.data() + 148), 2);
    EXPECT_EQ(getText(m.data() + 152, 8), "turbopro");
    EXPECT_EQ(s.pilot->key(0), 0x12345678);
    EXPECT_EQ(s.pilot->key(1), -2);
}

TEST(PilotRequests, EachPollRequestIsAnsweredWithItsSnapshot) {
    Session s;
    const struct {
        const char* request;
        const char* answer;
        std::size_t body;
    } cases[] = {{"radi", "radi", kRadiBody},
                 {"elec", "elec", kElecBody},
                 {"gpso", "gpsd", kGpsdBody},
                 {"navi", "navi", kNaviBody}};
    for (const auto& c : cases) {
        s.server.send(c.request);
        const Bytes b = s.server.read(4 + c.body);
        ASSERT_EQ(b.size(), 4 + c.body) << c.request;
        EXPECT_EQ(tagOf(b), c.answer);
    }
    // The four in one block, as the poll thread sends them, are answered in their order, and
    // nothing else follows.
    s.server.send("radielecgpsonavi");
    std::string tags;
    for (const auto& c : cases) tags += tagOf(s.server.read(4 + c.body));
    EXPECT_EQ(tags, "radielecgpsdnavi");
    EXPECT_TRUE(s.server.quiet(200));
    EXPECT_EQ(s.pilot->stats().receivedSections("gpso"), 2u);
    EXPECT_EQ(s.pilot->stats().sentBytes("navi"), 2u * (4 + kNaviBody));
}

TEST(PilotRequests, SnapshotsOfOneMomentShowOnePosition) {
    Session s;
    s.server.send("navigpso");
    const Bytes navi = s.server.read(4 + kNaviBody), gps = s.server.read(4 + kGpsdBody);
    ASSERT_EQ(gps.size(), 4 + kGpsdBody);
    const double naviLat = getF64(navi.data() + 4 + 8) * 360 / 40007000;
    const double gpsLat =
        static_cast<double>(getI64(gps.data() + 4 + 8)) / 4294967296.0 * 8.998425275576774e-6;
    EXPECT_NEAR(naviLat, gpsLat, 1e-4);  // within a few metres: asked a moment apart
    EXPECT_NEAR(naviLat, s.pilot->options().flight.homeLat, 0.05);
}

TEST(PilotRequests, EngineOrdersAreAcknowledged) {
    PilotOptions o;
    o.engineCount = 2;
    Session s(o);
    const struct {
        Bytes order;
        std::uint32_t ack;
    } cases[] = {
        {order("eng1", kModeForce, kActionFail), 104},
        {order("eng1", kModeUnforce, kActionFail), 108},
        {order("eng2", kModeSet, kActionCloseValve), 149},
        {order("eng3", kModeSet, kActionFail), 130},
        {order("eng3", kModeSet, kActionStart), 134},
        {order("eng4", kModeSet, kActionOpenValve), 163},
        {order("engt", kModeSet, 0), 164},
    };
    for (const auto& c : cases) {
        s.server.send(c.order);
        EXPECT_EQ(s.ack(), c.ack) << tagOf(c.order);
    }
    // An order with an unknown action is not answered.
    s.server.send(order("eng1", kModeSet, 9));
    EXPECT_TRUE(s.server.quiet(200));
}

TEST(PilotRequests, FixNumberRecordingStreamsItsSamplesThenEnds) {
    Session s;
    Bytes req = bytesOf("regs");
    Bytes block(kRecordingRequestSize, 0);
    putU16(block.data(), 73);  // PLANE_ALTITUDE as N
    block[256] = kTypeN;
    putU16(block.data() + 2, 23);  // COM_FREQUENCY as D
    block[257] = kTypeD;
    putI32(block.data() + 384, 2);
    putI32(block.data() + 388, 60);  // every 60 ms
    putI32(block.data() + 392, 3);   // three samples
    // Between the two sending cycles the poll thread asks for a snapshot.
    s.server.send(req);
    s.server.send("navi");
    s.server.send(block);
    // The request is answered at once; the recording starts when its block is complete.
    EXPECT_EQ(tagOf(s.server.read(4 + kNaviBody)), "navi");
    EXPECT_EQ(tagOf(s.server.read(4)), "regs");
    for (int k = 0; k < 3; ++k) {
        const Bytes sample = s.server.read(4 + 12);
        ASSERT_EQ(tagOf(sample), "regd") << k;
        EXPECT_NEAR(getF64(sample.data() + 4) / 0.3048, s.pilot->options().flight.altitudeFt, 101);
        EXPECT_EQ(getU32(sample.data() + 12), 0x2280u);
    }
    EXPECT_EQ(tagOf(s.server.read(4)), "rege");
    EXPECT_TRUE(s.server.quiet(200));
}

// A delay below the pilot's 50 ms tick is kept: 100 samples 10 ms apart take about a second (a
// section a tick would take five). With the counting tick, TICK18 numbers the samples.
TEST(PilotRequests, ShortDelaysAreKeptBelowTheTick) {
    PilotOptions o;
    o.countingTick = true;
    Session s(o);
    Bytes block(kRecordingRequestSize, 0);
    putU16(block.data(), 1);  // TICK18 as B
    block[256] = kTypeB;
    putI32(block.data() + 384, 1);
    putI32(block.data() + 388, 10);
    putI32(block.data() + 392, 100);
    const auto start = std::chrono::steady_clock::now();
    s.server.send(bytesOf("regs"));
    s.server.send(block);
    EXPECT_EQ(tagOf(s.server.read(4)), "regs");
    for (int k = 0; k < 100; ++k) {
        const Bytes sample = s.server.read(4 + 4);
        ASSERT_EQ(tagOf(sample), "regd") << k;
        EXPECT_EQ(getI32(sample.data() + 4), k);
    }
    EXPECT_EQ(tagOf(s.server.read(4)), "rege");
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::milliseconds(3000));
}

TEST(PilotRequests, ConditionRecordingRunsUntilRego) {
    Session s;
    Bytes block(kRecordingRequestSize, 0);
    putU16(block.data(), static_cast<std::uint16_t>(-1));  // System Time
    block[256] = 255;
    putI32(block.data() + 384, 1);
    putI32(block.data() + 388, 40);
    putI32(block.data() + 396, 267);  // NUMBER_OF_ENGINES = 1
    putI32(block.data() + 400, kTypeB);
    putF64(block.data() + 416, 1.0);
    putI32(block.data() + 432, 1);
    putI32(block.data() + 440, 1);  // Condition
    putI32(block.data() + 444, 1);  // OR
    putI32(block.data() + 448, 1);  // =
    s.server.send(bytesOf("regs"));
    s.server.send(block);
    EXPECT_EQ(tagOf(s.server.read(4)), "regs");
    for (int k = 0; k < 3; ++k) {
        const Bytes sample = s.server.read(4 + 16);
        ASSERT_EQ(tagOf(sample), "regd");
        EXPECT_EQ(getU32(sample.data() + 4), 10u) << "hour of the simulated clock";
    }
    s.server.send("rego");
    // Samples already on their way may come before the end.
    Bytes b;
    while (tagOf(b = s.server.read(4)) == "regd") s.server.read(16);
    EXPECT_EQ(tagOf(b), "rege");
}

TEST(PilotRequests, ZoneCommandsAreAcknowledgedAndCrossingsReported) {
    PilotOptions o;
    o.flight.speedKt = 300;  // about 154 m/s
    Session s(o);
    // A square 200 m across, 150 to 350 m ahead of the starting point (the aircraft starts due east
    // of the field, flying north), and a second zone far away.
    const FlightOptions& f = s.pilot->options().flight;
    auto corner = [&](double n, double e) {
        double lat, lon;
        toLatLon(f, {n, e}, lat, lon);
        return std::make_pair(lat, lon);
    };
    const double r = f.radiusM;
    Bytes upload = bytesOf("loat");
    const Bytes file = zoneFile({
        {{corner(150, r - 100), corner(150, r + 100), corner(350, r + 100), corner(350, r - 100)},
         0,
         5000},
        {{corner(-9000, 0), corner(-9000, 100), corner(-8900, 100)}, 0, 5000},
    });
    upload.insert(upload.end(), file.begin(), file.end());
    Bytes lists(2 * kActionListSize, 0);
    putI32(lists.data(), 2);  // zone 0 reports TICK18 as B and System Time
    putI32(lists.data() + 4, 1);
    putI32(lists.data() + 8, -1);
    putI32(lists.data() + 516, kTypeB);
    putI32(lists.data() + 520, -1);
    upload.insert(upload.end(), lists.begin(), lists.end());
    s.server.send(bytesOf("loat"));
    s.server.send(Bytes(upload.begin() + 4, upload.end()));
    EXPECT_EQ(s.ack(), 1028u | 2u << 16) << "holds two zones";

    Bytes actt = bytesOf("actt");
    actt.resize(8);
    putI32(actt.data() + 4, kCollision);
    s.server.send(actt);
    EXPECT_EQ(s.ack(), 1026u);
    // Entering through the south side (face 0), leaving through the north side (face 2).
    for (int face : {0, 2}) {
        const Bytes tran = s.server.read(36 + 4 + 16, 8000);
        ASSERT_EQ(tagOf(tran), "tran");
        EXPECT_EQ(getI32(tran.data() + 4), 0);
        EXPECT_EQ(getI32(tran.data() + 8), face);
        const LocalPoint at = toLocal(f, getF64(tran.data() + 12), getF64(tran.data() + 20));
        EXPECT_NEAR(at.north, face == 0 ? 150 : 350, 1.0);
        EXPECT_NEAR(getF64(tran.data() + 28), f.altitudeFt, 101);
        EXPECT_GT(getI32(tran.data() + 36), 0) << "TICK18";
        EXPECT_EQ(getU32(tran.data() + 40), 10u) << "hour";
    }
    s.server.send("deat");
    EXPECT_EQ(s.ack(), 1025u);
    s.server.send("rest");
    EXPECT_EQ(s.ack(), 1027u);
    // An upload after the reset numbers from zero again; one that cannot be read adds nothing.
    Bytes one = bytesOf("loat");
    const Bytes small = zoneFile({{{corner(0, 0), corner(0, 10), corner(10, 10)}, 0, 10}});
    one.insert(one.end(), small.begin(), small.end());
    one.resize(one.size() + kActionListSize);
    s.server.send(one);
    EXPECT_EQ(s.ack(), 1028u | 1u << 16);
    Bytes bad = bytesOf("loat");
    bad.resize(8);
    putI32(bad.data() + 4, 500);
    s.server.send(bad);
    EXPECT_EQ(s.ack(), 1028u | 1u << 16);
}

TEST(PilotRequests, QuitClosesTheConnectionAndMayBeEchoed) {
    for (bool echo : {false, true}) {
        PilotOptions o;
        o.echoQuit = echo;
        Session s(o);
        s.server.send("quit");
        if (echo) {
            EXPECT_EQ(tagOf(s.server.read(4)), "quit");
        }
        EXPECT_TRUE(s.server.closedByPilot());
        EXPECT_TRUE(waitFor([&] { return s.pilot->endReason() == EndReason::ServerQuit; }));
    }
}

TEST(PilotRequests, SplitAndStrayModesKeepTheSectionsIntact) {
    PilotOptions o;
    o.split = true;
    o.strayEvery = 2;
    o.seed = 42;
    Session s(o);
    std::uint64_t strays = 0;
    for (int k = 0; k < 6; ++k) {
        s.server.send("elec");
        // Stray bytes ('#') may come first; then the whole section.
        Bytes b = s.server.read(1);
        while (!b.empty() && b[0] == '#') {
            ++strays;
            b = s.server.read(1);
        }
        const Bytes rest = s.server.read(3 + kElecBody);
        b.insert(b.end(), rest.begin(), rest.end());
        ASSERT_EQ(b.size(), 4 + kElecBody);
        EXPECT_EQ(tagOf(b), "elec");
    }
    // The pilot counts a section's stray bytes once the whole section is sent.
    EXPECT_TRUE(waitFor([&] { return s.pilot->stats().strayBytes.load() == strays; }))
        << strays << " stray bytes read, " << s.pilot->stats().strayBytes.load() << " counted";
    EXPECT_GE(strays, 3u);
}
