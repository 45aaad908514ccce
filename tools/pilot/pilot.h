// One simulated pilot: connects, goes through the handshake, and answers the server's requests and
// commands from its flying aircraft, with optional faults for tests and load.
#pragma once

#include <atomic>
#include <cstdint>
#include <functional>
#include <random>
#include <string>
#include <thread>

#include "aircraft.h"
#include "command_reader.h"
#include "engines.h"
#include "recording.h"
#include "snapshots.h"
#include "stats.h"
#include "wire/first_message.h"
#include "zones.h"

namespace pilot {

struct PilotOptions {
    std::string host = "127.0.0.1";
    int port = 23;
    // INITUSER fields.
    std::string callsign = "PILOT";
    std::int32_t bufferSize = 65536;
    std::int32_t transferRate = 4000;
    std::string userType = "student";
    std::string maker = "Cessna";
    std::string model = "172 Skyhawk";
    std::int32_t engineCount = 1;
    std::string engineType = "piston";
    FlightOptions flight;
    // Start with RESUME and this key instead of INITUSER.
    bool resumeFirst = false;
    std::int32_t resumeKey[2] = {0, 0};
    // After the server drops the connection, come back with RESUME.
    bool reconnect = false;
    // Drop the connection after this many seconds and come back with RESUME (< 0: never).
    double dropAfterS = -1;
    // On the server's "quit", send "quit" back before closing.
    bool echoQuit = false;
    bool countingTick = false;  // TICK18 counts the recording's samples (see SampleContext)
    // Send "quit" when the run's time is over.
    bool quitAtEnd = false;
    // Send "quit" when stopped (Ctrl-C), as a client leaving the simulator does, so the server
    // frees the slot; otherwise the connection is only cut and the slot stays for RESUME.
    bool quitOnStop = false;
    // Faults and load.
    std::uint32_t seed = 1;
    bool split = false;           // every section in random pieces over separate sends
    int splitPauseMs = 1;         // pause between the pieces, so that they arrive apart
    int strayEvery = 0;           // 1 to 3 stray bytes before every n-th section (0: never)
    bool silent = false;          // connect, read the greeting, send nothing
    int partialInit = -1;         // send only this many bytes of INITUSER (< 0: all of it)
    bool stopReading = false;     // read nothing after admission
    double loadRate = 0;          // unasked snapshot sections per second
    int handshakeWaitMs = 10000;  // how long to wait for the server's reply
};

enum class Outcome {
    Admitted,
    Resumed,
    NoFreeSlot,     // "error001"
    OutsideLimits,  // "error002"
    CallsignTaken,  // "error003"
    ResumeRefused,  // "resume_err"
    NoReply,        // closed (or silent) without a reply
    BadGreeting,
    ConnectFailed,
    UnknownReply,
};
const char* outcomeText(Outcome o);
bool isAdmitted(Outcome o);

enum class EndReason { Running, TimeOver, Stopped, ServerQuit, ConnectionLost, NotAdmitted };
const char* endReasonText(EndReason r);

class Pilot {
  public:
    explicit Pilot(PilotOptions options);
    ~Pilot();
    Pilot(const Pilot&) = delete;
    Pilot& operator=(const Pilot&) = delete;

    // Connects and runs the handshake: INITUSER, or RESUME when the options ask for it.
    Outcome connect();
    // A new connection with RESUME and the key of the last admission.
    Outcome resume();
    Outcome outcome() const { return outcome_.load(); }
    std::int32_t key(int word) const { return key_[word]; }
    bool connected() const { return fd_.load() >= 0; }

    // One turn: waits up to timeoutMs for the server, handles what came and does what is due.
    // Returns false once the connection has ended for good.
    bool step(int timeoutMs);
    // Turns until durationS seconds have passed (< 0: no limit), stop(), or the end of the
    // connection.
    EndReason run(double durationS);
    // The same on a thread of its own; stop() ends it and waits for it.
    void start(double durationS);
    void stop();
    EndReason endReason() const { return end_.load(); }

    // Closes the connection without a word, as a lost line would.
    void drop();
    bool sendQuit();
    // Sends raw bytes as they are (for tests that need a malformed stream).
    bool sendRaw(const Bytes& bytes);

    Stats& stats() { return stats_; }
    const Stats& stats() const { return stats_; }
    const PilotOptions& options() const { return options_; }
    // Events as text lines ("admitted", "refused: error003 ..."), for the command line.
    std::function<void(const std::string&)> onEvent;

    // State of the aircraft; read these only while no thread runs the pilot.
    const Aircraft& aircraft() const { return aircraft_; }
    const Engines& engines() const { return engines_; }
    const ZoneSet& zones() const { return zones_; }
    const Recording& recording() const { return recording_; }
    bool transitionActive() const { return transitionActive_; }
    double flightSeconds() const;

  private:
    Outcome handshake(bool withResume);
    Outcome finish(Outcome o, const std::string& text);
    bool readExactly(std::uint8_t* out, std::size_t n, int timeoutMs);
    bool sendBytes(const std::uint8_t* p, std::size_t n);
    bool sendSection(const Bytes& section);
    void awaitServerClose();
    void sendAck(std::uint16_t code, std::uint16_t param = 0);
    void handle(const Command& c);
    void tick();
    void lost();
    void closeSocket();
    void event(const std::string& text);
    std::int64_t nowMs() const;
    SampleContext context(const AircraftState& s) const;

    PilotOptions options_;
    Aircraft aircraft_;
    Engines engines_;
    ZoneSet zones_;
    Recording recording_;
    std::int64_t nextSampleMs_ = INT64_MAX;  // when the recording's next sample is due
    RadioStack radios_;
    CommandReader reader_;
    Stats stats_;
    std::mt19937 rng_;

    std::atomic<int> fd_{-1};
    std::atomic<Outcome> outcome_{Outcome::NoReply};
    std::atomic<EndReason> end_{EndReason::Running};
    std::atomic<bool> stopRequested_{false};
    std::int32_t key_[2] = {0, 0};
    std::int64_t startMs_ = 0;  // clock reading at the start of the flight
    std::int64_t nextLoadMs_ = 0;
    int loadIndex_ = 0;
    std::uint64_t sectionsSent_ = 0;
    bool transitionActive_ = false;
    std::int32_t checkMode_ = 0;
    Fix lastFix_{};
    bool haveFix_ = false;
    bool dropped_ = false;
    bool everAdmitted_ = false;
    std::thread thread_;
};

}  // namespace pilot
