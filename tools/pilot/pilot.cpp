// The pilot's connection, handshake and answer loop.
#include "pilot.h"

#include <arpa/inet.h>
#include <netdb.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstring>

namespace pilot {

namespace {

// Also the longest time one step waits, and so the longest a running step loop takes to notice a
// stop request while it waits for data.
constexpr int kTickMs = 50;  // the crossing check's step
// A send that can't make progress for this long fails, and sendBytes reports it like a broken
// connection.
constexpr int kSendTimeoutMs = 3000;

// Copies exactly four characters without the terminating zero, so the tag must have at least four.
Bytes tagOnly(const char* tag) {
    return Bytes(tag, tag + 4);
}

// The body size comes from the encoder's array type, so the section is always 4 + N bytes and
// needs no length passed along.
template <std::size_t N>
Bytes section(const char* tag, const std::array<std::uint8_t, N>& body) {
    Bytes out(4 + N);
    std::memcpy(out.data(), tag, 4);
    std::memcpy(out.data() + 4, body.data(), N);
    return out;
}

std::string hex32(std::int32_t v) {
    char buf[16];
    // The cast shows the bit pattern, so -1 prints as ffffffff and not with a sign. Eight digits
    // and the terminator fit in the buffer.
    std::snprintf(buf, sizeof buf, "%08x", static_cast<unsigned>(v));
    return buf;
}

}  // namespace

// Where the server answered with a fixed text, that text is returned unchanged; the outcomes
// without one get a description.
const char* outcomeText(Outcome o) {
    switch (o) {
        case Outcome::Admitted:
            return "admitted";
        case Outcome::Resumed:
            return "resume_okk";
        case Outcome::NoFreeSlot:
            return "error001";
        case Outcome::OutsideLimits:
            return "error002";
        case Outcome::CallsignTaken:
            return "error003";
        case Outcome::ResumeRefused:
            return "resume_err";
        case Outcome::NoReply:
            return "no reply";
        case Outcome::BadGreeting:
            return "bad greeting";
        case Outcome::ConnectFailed:
            return "could not connect";
        case Outcome::UnknownReply:
            return "unknown reply";
    }
    return "?";
}

// These are the two outcomes after which finish leaves the socket open, so true also means there
// is a connection to fly on.
bool isAdmitted(Outcome o) {
    return o == Outcome::Admitted || o == Outcome::Resumed;
}

const char* endReasonText(EndReason r) {
    switch (r) {
        case EndReason::Running:
            return "running";
        case EndReason::TimeOver:
            return "time over";
        case EndReason::Stopped:
            return "stopped";
        case EndReason::ServerQuit:
            return "quit by the server";
        case EndReason::ConnectionLost:
            return "connection lost";
        case EndReason::NotAdmitted:
            return "not admitted";
    }
    return "?";
}

// The other members are built from options_, not from the parameter, which has been moved from.
// This needs options_ to be declared before them in the class, because members are initialised in
// the order of declaration.
Pilot::Pilot(PilotOptions options)
    : options_(std::move(options)),
      aircraft_(options_.flight),
      engines_(options_.engineCount),
      zones_(options_.flight),
      rng_(options_.seed) {
    // The zero of flight time. It is set at construction and not at connection, so the time spent
    // on the handshake counts as flight.
    startMs_ = nowMs();
    // Makes the first load section due at once.
    nextLoadMs_ = startMs_;
    // A key from the command line stands in for the one an admission would have given; handshake
    // reads key_ in either case.
    if (options_.resumeFirst) {
        key_[0] = options_.resumeKey[0];
        key_[1] = options_.resumeKey[1];
    }
}

Pilot::~Pilot() {
    // The thread is joined before the socket is closed, so it can't be using the descriptor. A
    // std::thread destroyed while still joinable would end the program.
    stop();
    closeSocket();
}

std::int64_t Pilot::nowMs() const {
    // The steady clock never goes back, so a change of the system time can't disturb deadlines or
    // the flight.
    return std::chrono::duration_cast<std::chrono::milliseconds>(
               std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

double Pilot::flightSeconds() const {
    return static_cast<double>(nowMs() - startMs_) / 1000.0;
}

SampleContext Pilot::context(const AircraftState& s) const {
    // The last value is the number of samples sent so far, or -1 when counting is off. Sample
    // numbers start at 0, so -1 can't be mistaken for one.
    return SampleContext{s, engines_, options_.flight, radios_,
                         options_.countingTick ? recording_.samplesSent() : -1};
}

void Pilot::event(const std::string& text) {
    // The callback is optional and runs on the calling thread, which is the pilot's own once start
    // has been used.
    if (onEvent) onEvent(options_.callsign + ": " + text);
}

void Pilot::closeSocket() {
    // Swapping in -1 in one atomic step means that of two callers only one gets the descriptor, so
    // it is not closed twice. A further call finds -1 and does nothing.
    const int fd = fd_.exchange(-1);
    if (fd >= 0) ::close(fd);
}

Outcome Pilot::connect() {
    return handshake(options_.resumeFirst);
}

// Recording, zones and the transition check are left as they are, so the flight goes on over the
// new connection with the key already held.
Outcome Pilot::resume() {
    closeSocket();
    // A command cut off by the old connection must not be joined to the first bytes of the new
    // one.
    reader_ = CommandReader();
    return handshake(true);
}

// The way out of handshake for all its results: it records the outcome, closes the socket unless
// admitted, and reports the text. A failed handshake therefore leaves fd_ at -1.
Outcome Pilot::finish(Outcome o, const std::string& text) {
    outcome_ = o;
    if (!isAdmitted(o)) closeSocket();
    // The scripted exceedances count from the first admission; a RESUME keeps that time.
    if (isAdmitted(o) && !everAdmitted_) {
        everAdmitted_ = true;
        aircraft_.setExceedanceOrigin(flightSeconds());
    }
    event(text);
    return o;
}

// The order is fixed: connect, read the server's greeting, send INITUSER or RESUME, read the
// answer. The reads share no deadline; handshakeWaitMs applies to the greeting and to the reply
// separately.
Outcome Pilot::handshake(bool withResume) {
    addrinfo hints{};
    // Must match the AF_INET socket made below, since the first address found is used as it is.
    hints.ai_family = AF_INET;
    hints.ai_socktype = SOCK_STREAM;
    addrinfo* found = nullptr;
    const std::string port = std::to_string(options_.port);
    if (::getaddrinfo(options_.host.c_str(), port.c_str(), &hints, &found) != 0 || !found)
        return finish(Outcome::ConnectFailed, "cannot resolve " + options_.host);
    const int fd = ::socket(AF_INET, SOCK_STREAM, 0);
    const bool ok = fd >= 0 && ::connect(fd, found->ai_addr, found->ai_addrlen) == 0;
    ::freeaddrinfo(found);
    if (!ok) {
        const std::string why = std::strerror(errno);
        if (fd >= 0) ::close(fd);
        return finish(Outcome::ConnectFailed,
                      "could not connect to " + options_.host + ":" + port + " (" + why + ")");
    }
    // Without this the system may hold back small writes and join them, which would undo the
    // separate pieces of --split and delay short answers.
    const int one = 1;
    ::setsockopt(fd, IPPROTO_TCP, TCP_NODELAY, &one, sizeof one);
    // Keeps a server that stops reading from blocking a send for good.
    timeval tv{kSendTimeoutMs / 1000, 0};
    ::setsockopt(fd, SOL_SOCKET, SO_SNDTIMEO, &tv, sizeof tv);
    // Published only once connected; readExactly and sendBytes work through fd_, and drop can
    // reach the connection from here on.
    fd_ = fd;

    std::uint8_t greeting[kGreetingSize];
    if (!readExactly(greeting, kGreetingSize, options_.handshakeWaitMs))
        return finish(Outcome::NoReply, "no greeting from the server");
    if (std::memcmp(greeting, kGreeting, kGreetingSize) != 0)
        return finish(Outcome::BadGreeting, "unexpected greeting");

    Bytes msg;
    if (withResume) {
        using namespace resumeLayout;
        // Filling with zeros first gives the bytes that no field covers a fixed value. The same
        // goes for INITUSER below.
        msg.assign(kSize, 0);
        std::memcpy(msg.data(), "RESUME", 6);
        putI32(msg.data() + kKey0, key_[0]);
        putI32(msg.data() + kKey1, key_[1]);
        putText(msg.data() + kCallsign, kCallsignSize, options_.callsign);
    } else {
        using namespace initUserLayout;
        msg.assign(kSize, 0);
        std::memcpy(msg.data(), "INITUSER", 8);
        putI32(msg.data() + kBufferSize, options_.bufferSize);
        putI32(msg.data() + kTransferRate, options_.transferRate);
        putText(msg.data() + kCallsign, kCallsignSize, options_.callsign);
        putText(msg.data() + kUserType, kUserTypeSize, options_.userType);
        putText(msg.data() + kMaker, kMakerSize, options_.maker);
        putText(msg.data() + kModel, kModelSize, options_.model);
        putI32(msg.data() + kEngineCount, options_.engineCount);
        putText(msg.data() + kEngineType, kEngineTypeSize, options_.engineType);
    }
    // The message is built in full and then cut, so msg.size() still tells further down whether it
    // was sent whole. silent applies to both kinds of message, partialInit only to INITUSER.
    std::size_t length = msg.size();
    if (options_.silent) length = 0;
    if (!withResume && options_.partialInit >= 0)
        length = std::min(length, static_cast<std::size_t>(options_.partialInit));
    // With a length of 0 nothing is sent, but the wait for an answer still follows, which shows
    // how the server treats a client that stays quiet.
    if (length > 0 && !sendBytes(msg.data(), length))
        return finish(Outcome::NoReply, "the server closed the connection during the handshake");

    std::uint8_t reply[10] = {};
    // RESUME is answered by ten characters of text, INITUSER by eight bytes.
    const std::size_t replySize = withResume ? 10 : 8;
    if (!readExactly(reply, replySize, options_.handshakeWaitMs)) {
        return finish(Outcome::NoReply, length < msg.size()
                                            ? "dropped by the server after a partial first message"
                                            : "the server closed the connection without a reply");
    }
    const std::string text(reinterpret_cast<char*>(reply), replySize);
    if (withResume) {
        if (text == "resume_okk") return finish(Outcome::Resumed, "resumed (resume_okk)");
        if (text == "resume_err")
            return finish(Outcome::ResumeRefused, "resume refused (resume_err)");
        return finish(Outcome::UnknownReply, "unknown reply to RESUME");
    }
    // Success has no text of its own: eight bytes that are none of the three error texts are the
    // resume key, two 32-bit words. The error texts must therefore be compared first.
    if (text == "error001") return finish(Outcome::NoFreeSlot, "refused: error001 (no free slot)");
    if (text == "error002")
        return finish(Outcome::OutsideLimits,
                      "refused: error002 (buffer size or rate outside the access limits)");
    if (text == "error003")
        return finish(Outcome::CallsignTaken, "refused: error003 (call-sign already in use)");
    key_[0] = getI32(reply);
    key_[1] = getI32(reply + 4);
    return finish(Outcome::Admitted,
                  "admitted, resume key " + hex32(key_[0]) + " " + hex32(key_[1]));
}

// The timeout covers all n bytes together, not each read. False means timeout, stop request, error
// or a close by the server, and bytes already read are then given up.
bool Pilot::readExactly(std::uint8_t* out, std::size_t n, int timeoutMs) {
    const std::int64_t end = nowMs() + timeoutMs;
    std::size_t have = 0;
    while (have < n) {
        const std::int64_t left = end - nowMs();
        if (left <= 0) return false;
        pollfd p{fd_.load(), POLLIN, 0};
        // Waits in slices of at most 100 ms, so that a stop request is seen long before a longer
        // timeout runs out.
        if (::poll(&p, 1, static_cast<int>(std::min<std::int64_t>(left, 100))) < 0) return false;
        if (stopRequested_.load()) return false;
        if (!(p.revents & (POLLIN | POLLHUP | POLLERR))) continue;
        const ssize_t got = ::recv(p.fd, out + have, n - have, 0);
        // Zero means the server has closed its side, so the missing bytes can't come any more.
        if (got <= 0) return false;
        have += static_cast<std::size_t>(got);
    }
    return true;
}

// False may mean that part of the bytes has gone out, so a failed section can't simply be sent
// again on the same connection.
bool Pilot::sendBytes(const std::uint8_t* p, std::size_t n) {
    const int fd = fd_.load();
    if (fd < 0) return false;
    std::size_t sent = 0;
    while (sent < n) {
        // send may take fewer bytes than offered, hence the loop. MSG_NOSIGNAL turns a write to a
        // closed connection into an error return; otherwise SIGPIPE would end the process by
        // default.
        const ssize_t k = ::send(fd, p + sent, n - sent, MSG_NOSIGNAL);
        if (k <= 0) return false;
        sent += static_cast<std::size_t>(k);
    }
    return true;
}

// Bypasses sendSection: no stray bytes, no splitting and no entry in the statistics.
bool Pilot::sendRaw(const Bytes& bytes) {
    return sendBytes(bytes.data(), bytes.size());
}

// Sends one section, with the stray bytes and the splitting the options ask for. Stray bytes go
// out in the same piece as the tag that follows them, so that a block of the server never ends
// in stray bytes (which it would take for the start of a tag).
bool Pilot::sendSection(const Bytes& s) {
    Bytes out;
    std::size_t stray = 0;
    ++sectionsSent_;
    // Counts sections from 1, so strayEvery = 3 picks the 3rd, 6th and 9th. A section whose send
    // fails has been counted too.
    if (options_.strayEvery > 0 &&
        sectionsSent_ % static_cast<unsigned>(options_.strayEvery) == 0) {
        stray = 1 + rng_() % 3;
        out.assign(stray, '#');
    }
    out.insert(out.end(), s.begin(), s.end());
    bool ok = true;
    if (!options_.split) {
        ok = sendBytes(out.data(), out.size());
    } else {
        // Two to five pieces. Stray bytes travel with the whole tag after them: a block that
        // ended in "##n" would make the server take those bytes for the start of a tag.
        const std::size_t pieces = 2 + rng_() % 4;
        // The earliest place for a cut. With 2 stray bytes it is 6, just behind the tag; without
        // any it is 1, so the first piece is never empty.
        const std::size_t first = stray > 0 ? stray + 4 : 1;
        std::vector<std::size_t> cuts;
        // Draws cuts from first up to size - 1. A bare tag behind stray bytes has no room for a
        // cut (size equals first) and goes out whole.
        for (std::size_t k = 1; k < pieces && out.size() > first; ++k)
            cuts.push_back(first + rng_() % (out.size() - first));
        std::sort(cuts.begin(), cuts.end());
        // Equal cuts would make empty pieces, so there can be fewer pieces than drawn. For 12
        // bytes and the cuts 5, 9 and 5, the pieces are bytes 0-4, 5-8 and 9-11.
        cuts.erase(std::unique(cuts.begin(), cuts.end()), cuts.end());
        cuts.push_back(out.size());
        std::size_t from = 0;
        for (std::size_t to : cuts) {
            if (!ok) break;
            if (from > 0 && options_.splitPauseMs > 0)
                std::this_thread::sleep_for(std::chrono::milliseconds(options_.splitPauseMs));
            ok = sendBytes(out.data() + from, to - from);
            from = to;
        }
    }
    // Only a section sent in full is counted, under its own tag and size; the stray bytes go into
    // a separate total.
    if (ok) {
        stats_.countSent(std::string(s.begin(), s.begin() + 4), s.size());
        stats_.strayBytes += stray;
    }
    return ok;
}

void Pilot::sendAck(std::uint16_t code, std::uint16_t param) {
    Bytes s = tagOnly("cont");
    s.resize(8);
    // Packs both values into one word, the code in the low 16 bits and the parameter in the high
    // ones: code 1028 with parameter 3 gives 3 x 65536 + 1028 = 197636.
    putU32(s.data() + 4, static_cast<std::uint32_t>(code) | static_cast<std::uint32_t>(param)
                                                                << 16);
    sendSection(s);
}

// Goes through sendSection, so "quit" is counted and may be split like any other section.
bool Pilot::sendQuit() {
    return sendSection(tagOnly("quit"));
}

// After "quit": no more from this side, and whatever the server still sends is read until it
// closes (at most a second). Closing with unread bytes would reset the connection, and a reset
// may throw away the "quit" before the server has read it.
void Pilot::awaitServerClose() {
    const int fd = fd_.load();
    ::shutdown(fd, SHUT_WR);
    const std::int64_t end = nowMs() + 1000;
    // The time left shrinks with each round, so a server that keeps sending can't stretch the wait
    // beyond the second. What arrives is thrown away.
    for (std::int64_t left = 1000; left > 0; left = end - nowMs()) {
        pollfd p{fd, POLLIN, 0};
        if (::poll(&p, 1, static_cast<int>(left)) <= 0) return;
        std::uint8_t buf[4096];
        if (::recv(fd, buf, sizeof buf, 0) <= 0) return;
    }
}

void Pilot::drop() {
    const int fd = fd_.load();
    // Shuts the connection down without closing the descriptor, which stays with the pilot's
    // thread. That thread's poll then wakes up, and step goes through lost, just as after a real
    // break.
    if (fd >= 0) ::shutdown(fd, SHUT_RDWR);
}

void Pilot::handle(const Command& c) {
    stats_.countReceived(c.tag, 4 + c.payload.size());
    // Worked out once, so all the values in one answer belong to the same moment.
    const AircraftState s = aircraft_.at(flightSeconds());
    const std::string& t = c.tag;
    if (t == "navi") {
        sendSection(section("navi", encodeNavi(s)));
    } else if (t == "radi") {
        sendSection(section("radi", encodeRadi(s, options_.flight, radios_)));
    } else if (t == "elec") {
        sendSection(section("elec", encodeElec(s, engines_)));
    } else if (t == "gpso") {
        sendSection(section("gpsd", encodeGpsd(s)));
    } else if (t.rfind("eng", 0) == 0) {
        // "engt" maps to 0 and "eng2" to 2. The two values read below need a payload of at least 8
        // bytes.
        const int n = t[3] == 't' ? 0 : t[3] - '0';
        const auto code = engines_.apply(n, getI32(c.payload.data()), getI32(c.payload.data() + 4));
        // Some engine commands give no code, and those are not acknowledged.
        if (code) sendAck(*code);
    } else if (t == "regs") {
        const RecordingRequest r = RecordingRequest::parse(c.payload.data());
        // The echo is sent before the recording begins, so the server sees it ahead of the first
        // sample, which comes from tick.
        sendSection(tagOnly("regs"));
        recording_.begin(r, nowMs());
        // Makes a sample due now, so the next step does not wait before its tick.
        nextSampleMs_ = nowMs();
        event("recording " + std::to_string(r.varCount) + " variables every " +
              std::to_string(r.delayMs) + " ms");
    } else if (t == "rego") {
        // Stopped first, so that no sample follows the "rege".
        recording_.stop();
        sendSection(tagOnly("rege"));
    } else if (t == "loat") {
        // The notice carries the number of zones held; a file that cannot be read adds none.
        if (c.malformed)
            event("zone upload with an unreadable file ignored");
        else
            zones_.load(c.payload.data(), c.payload.size());
        sendAck(1024 + 4, static_cast<std::uint16_t>(zones_.held()));
    } else if (t == "actt") {
        checkMode_ = getI32(c.payload.data());
        transitionActive_ = true;
        // Forgets the last position. Otherwise the first check would run from a point flown before
        // the check was switched on and could report old crossings.
        haveFix_ = false;
        sendAck(1024 + 2);
    } else if (t == "deat") {
        transitionActive_ = false;
        sendAck(1024 + 1);
    } else if (t == "rest") {
        zones_.reset();
        sendAck(1024 + 3);
    } else if (t == "quit") {
        // The echo has to go out while the socket is still open.
        if (options_.echoQuit) sendQuit();
        closeSocket();
        // Makes step return before any command behind "quit" is handled. Nor is there a resume,
        // since lost is not involved.
        end_ = EndReason::ServerQuit;
        event("quit by the server");
    }
}

// Collects all that is due at one moment and then sends it in a fixed order: samples, crossings,
// load. Taking the time once keeps the aircraft state and the recording schedule in step.
void Pilot::tick() {
    const std::int64_t now = nowMs();
    const AircraftState s = aircraft_.at(static_cast<double>(now - startMs_) / 1000.0);
    const SampleContext ctx = context(s);
    std::vector<Bytes> out;
    nextSampleMs_ = recording_.tick(now, ctx, out);
    if (transitionActive_) {
        const Fix fix{s.lat, s.lon, s.altFt};
        // A crossing needs two positions, so the first tick after "actt" only stores one; later
        // ticks check the path from the last position to this one.
        if (haveFix_) {
            for (const Crossing& x : zones_.crossings(lastFix_, fix, checkMode_)) {
                Bytes tran = tagOnly("tran");
                // The fixed part is 4 bytes of tag, two 4-byte numbers and three 8-byte doubles: 4
                // + 8 + 24 = 36. The values the zone asks for are appended behind it.
                tran.resize(36);
                putI32(tran.data() + 4, x.zone);
                putI32(tran.data() + 8, x.face);
                putF64(tran.data() + 12, x.lat);
                putF64(tran.data() + 20, x.lon);
                putF64(tran.data() + 28, x.altFt);
                const ActionList& a = zones_.actions(x.zone);
                for (int k = 0; k < a.count; ++k) appendValue(tran, a.ids[k], a.types[k], ctx);
                out.push_back(std::move(tran));
            }
        }
        lastFix_ = fix;
        haveFix_ = true;
    }
    if (options_.loadRate > 0 && now >= nextLoadMs_) {
        // Counting from the planned time and not from now keeps the average rate: at 4 per second
        // the sections are due 250 ms apart, even if one is late. After a long stall the backlog
        // is limited to one second, so there is no long burst.
        nextLoadMs_ = std::max(nextLoadMs_ + static_cast<std::int64_t>(1000.0 / options_.loadRate),
                               now - 1000);
        // Takes the four snapshot kinds in turn, one for each due time.
        switch (loadIndex_++ % 4) {
            case 0:
                out.push_back(section("navi", encodeNavi(s)));
                break;
            case 1:
                out.push_back(section("radi", encodeRadi(s, options_.flight, radios_)));
                break;
            case 2:
                out.push_back(section("elec", encodeElec(s, engines_)));
                break;
            default:
                out.push_back(section("gpsd", encodeGpsd(s)));
                break;
        }
    }
    // After a failed send the remaining sections of this tick are dropped; the socket is not
    // closed here.
    for (const Bytes& b : out)
        if (!sendSection(b)) break;
}

// The connection ended under the pilot: come back with RESUME if asked to, otherwise stop.
void Pilot::lost() {
    closeSocket();
    if (options_.reconnect && !stopRequested_.load()) {
        event("connection lost, resuming");
        stats_.reconnects += 1;
        // On success end_ is still Running, so step carries on over the new connection. A refused
        // resume is not tried again.
        if (isAdmitted(resume())) return;
    }
    // Does not replace a reason that is already set.
    if (end_.load() == EndReason::Running) end_ = EndReason::ConnectionLost;
}

// One round: drop if asked to, wait, handle what came in, then tick. True means the pilot is still
// running and step may be called again.
bool Pilot::step(int timeoutMs) {
    if (end_.load() != EndReason::Running) return false;
    if (fd_.load() < 0) {
        end_ = EndReason::ConnectionLost;
        return false;
    }
    if (options_.dropAfterS >= 0 && !dropped_ && flightSeconds() >= options_.dropAfterS) {
        // Set before resuming, so the drop happens once whatever the outcome; flight time stays
        // past the limit from then on.
        dropped_ = true;
        event("dropping the connection");
        stats_.reconnects += 1;
        if (!isAdmitted(resume())) {
            end_ = EndReason::ConnectionLost;
            return false;
        }
    }
    // The wait ends at the next tick, or sooner when a sample or a load section is due, so that
    // a recording's delay is kept also below the tick.
    std::int64_t due = nextSampleMs_;
    if (options_.loadRate > 0) due = std::min(due, nextLoadMs_);
    // An overdue time gives 0 and not a negative number, which poll would take as a wait without
    // end. With timeoutMs 50 and a sample due in 20 ms, the wait is 20.
    const std::int64_t untilDue = std::max<std::int64_t>(0, due - nowMs());
    const int wait =
        static_cast<int>(std::min<std::int64_t>(std::clamp(timeoutMs, 0, kTickMs), untilDue));
    // With no events asked for, poll still reports a hang-up or an error, so a broken connection
    // is noticed without reading.
    pollfd p{fd_.load(), static_cast<short>(options_.stopReading ? 0 : POLLIN), 0};
    const int ready = ::poll(&p, 1, wait);
    if (ready > 0 && options_.stopReading) {
        // Nothing is read; only a hang-up or an error ends the connection.
        if (p.revents & (POLLHUP | POLLERR)) lost();
    } else if (ready > 0 && (p.revents & (POLLIN | POLLHUP | POLLERR))) {
        std::uint8_t buf[65536];
        const ssize_t got = ::recv(p.fd, buf, sizeof buf, 0);
        if (got <= 0) {
            lost();
        } else {
            std::vector<Command> commands;
            reader_.feed(buf, static_cast<std::size_t>(got), commands);
            stats_.unknownBytes = reader_.unknownBytes();
            for (const Command& c : commands) {
                handle(c);
                // Commands that came in the same read as a "quit" are left unhandled.
                if (end_.load() != EndReason::Running) return false;
            }
        }
    }
    if (end_.load() != EndReason::Running) return false;
    // Also reached after a successful resume in lost; the tick then sends on the new connection.
    if (fd_.load() >= 0) tick();
    return end_.load() == EndReason::Running;
}

// Needs an admitted connect or resume beforehand. A negative duration sets no limit, while 0 ends
// the run at once as TimeOver.
EndReason Pilot::run(double durationS) {
    if (!isAdmitted(outcome_.load())) {
        end_ = EndReason::NotAdmitted;
        return end_;
    }
    const std::int64_t end =
        durationS < 0 ? INT64_MAX : nowMs() + static_cast<std::int64_t>(durationS * 1000);
    while (end_.load() == EndReason::Running) {
        if (stopRequested_.load()) {
            end_ = EndReason::Stopped;
            break;
        }
        const std::int64_t left = end - nowMs();
        if (left <= 0) {
            end_ = EndReason::TimeOver;
            break;
        }
        // The result is not needed, since the loop tests end_ itself. The wait is cut to the time
        // left, so the run does not overshoot its duration by a whole tick.
        step(static_cast<int>(std::min<std::int64_t>(left, kTickMs)));
    }
    const EndReason reason = end_.load();
    // Only an end by time or by a stop request can lead to a "quit"; after the server's own quit
    // or a lost connection there is nobody to tell.
    const bool leaving = (reason == EndReason::TimeOver && options_.quitAtEnd) ||
                         (reason == EndReason::Stopped && options_.quitOnStop);
    if (leaving && fd_.load() >= 0 && sendQuit()) awaitServerClose();
    closeSocket();
    return end_.load();
}

// Calls must not overlap: assigning to a std::thread that is still joinable ends the program, so
// stop has to come before a second start.
void Pilot::start(double durationS) {
    // Cleared before the thread exists; doing it inside the thread could wipe out a stop that came
    // right after start.
    stopRequested_ = false;
    thread_ = std::thread([this, durationS] { run(durationS); });
}

// Returns when run has finished, which can include the second spent in awaitServerClose. It may be
// called again or without a start, but not from the pilot's own thread, for example in onEvent,
// because a thread can't join itself.
void Pilot::stop() {
    stopRequested_ = true;
    if (thread_.joinable()) thread_.join();
}

}  // namespace pilot
