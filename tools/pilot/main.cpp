// kes-pilot: plays one or many pilots against a KES server from the command line.
#include <pthread.h>

#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "options.h"
#include "pilot.h"

namespace {

// Ctrl-C and SIGTERM are blocked in every thread and taken here, so that no send, receive or
// wait of a pilot is cut short by them; waits up to waitMs for one.
bool stopSignalled(const sigset_t& stopSignals, int waitMs) {
    const timespec wait{0, waitMs * 1000000L};
    return ::sigtimedwait(&stopSignals, nullptr, &wait) > 0;
}

int exitCodeOf(pilot::Outcome o) {
    if (o == pilot::Outcome::ConnectFailed) return 3;
    return pilot::isAdmitted(o) ? 0 : 4;
}

}  // namespace

int main(int argc, char** argv) {
    int port = 23;
    if (const char* env = std::getenv("KES_PORT")) port = std::atoi(env);
    const pilot::CliOptions cli =
        pilot::parseArgs(std::vector<std::string>(argv + 1, argv + argc), port);
    if (cli.help) {
        std::fputs(pilot::helpText(port).c_str(), stdout);
        return 0;
    }
    if (!cli.error.empty()) {
        std::fprintf(stderr, "kes-pilot: %s (see --help)\n", cli.error.c_str());
        return 2;
    }
    sigset_t stopSignals;
    sigemptyset(&stopSignals);
    sigaddset(&stopSignals, SIGINT);
    sigaddset(&stopSignals, SIGTERM);
    pthread_sigmask(SIG_BLOCK, &stopSignals, nullptr);  // before any thread, which inherits it
    bool interrupted = false;

    std::mutex printing;
    auto print = [&printing](const std::string& line) {
        std::lock_guard<std::mutex> lock(printing);
        std::fprintf(stderr, "%s\n", line.c_str());
    };
    std::vector<std::unique_ptr<pilot::Pilot>> pilots;
    int code = 0;
    for (int k = 0; k < cli.pilots && !interrupted; ++k) {
        auto p = std::make_unique<pilot::Pilot>(pilot::pilotNumber(cli.pilot, k, cli.pilots));
        p->onEvent = print;
        const pilot::Outcome o = p->connect();
        code = std::max(code, exitCodeOf(o));
        if (pilot::isAdmitted(o)) p->start(cli.durationS > 0 ? cli.durationS : -1);
        pilots.push_back(std::move(p));
        interrupted = stopSignalled(stopSignals, 0);
    }
    // Wait until every pilot has ended or the program is interrupted.
    for (;;) {
        bool running = false;
        for (auto& p : pilots)
            running |=
                p->endReason() == pilot::EndReason::Running && pilot::isAdmitted(p->outcome());
        if (!running || interrupted) break;
        interrupted = stopSignalled(stopSignals, 50);
    }
    for (auto& p : pilots) {
        p->stop();
        if (p->endReason() == pilot::EndReason::ConnectionLost) {
            print(p->options().callsign + ": connection lost");
            code = std::max(code, 5);
        }
    }
    if (cli.stats) {
        pilot::Stats total;
        int admitted = 0;
        for (auto& p : pilots) {
            total.add(p->stats());
            admitted += pilot::isAdmitted(p->outcome()) ? 1 : 0;
        }
        std::string line = total.json();
        line.insert(1, "\"pilots\":" + std::to_string(pilots.size()) +
                           ",\"admitted\":" + std::to_string(admitted) + ",");
        std::printf("%s\n", line.c_str());
    }
    return code;
}
