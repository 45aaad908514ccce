// A server core on loopback for the protocol tests: its own state, a fake gui port, the real
// connection thread (or, with Loop::ByTest, a listening server whose turns the test runs itself).
#pragma once

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <thread>

#include "fake_gui.h"
#include "net/connection_loop.h"
#include "net/networking.h"
#include "shell/slots/server_state.h"
#include "shell/startup.h"
#include "test_client.h"

class TestServer {
  public:
    // Thread: the connection thread runs the turns; ByTest: the test runs them itself.
    enum class Loop { Thread, ByTest };

    // The server's folder is a new temporary one, or `subfolder` (a relative path) inside it.
    explicit TestServer(int slots, const std::string& subfolder = "", Loop loop = Loop::Thread) {
        char pattern[] = "/tmp/kes-server-XXXXXX";
        root_ = dir = mkdtemp(pattern);
        if (!subfolder.empty()) {
            dir += "/" + subfolder;
            std::filesystem::create_directories(dir);
        }
        state.slots.create(slots);
        state.gui = &gui;
        state.serverDir = dir;
        state.port = 0;  // any free port
        startNetworking(state);
        port = sock::localPort(state.listenSocket);
        createUserDataFolder(state);
        state.connectionRun = kOn;
        if (loop == Loop::Thread) thread_ = std::thread(connectionThreadBody, &state);
    }
    ~TestServer() {
        if (!stopped_) {
            state.connectionRun = kOff;
            if (thread_.joinable()) thread_.join();
            stopServer(state);
        }
        std::string cmd = "rm -rf " + root_;
        if (std::system(cmd.c_str()) != 0) std::abort();
    }

    // Stops as the program does when its main window goes: the sockets are closed under the
    // running loop, which then ends.
    void stop() {
        stopServer(state);
        thread_.join();
        stopped_ = true;
    }

    // Waits up to timeoutMs for the condition, polling.
    static bool waitFor(const std::function<bool()>& condition, int timeoutMs = 5000) {
        const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
        while (std::chrono::steady_clock::now() < end) {
            if (condition()) return true;
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        }
        return condition();
    }

    bool folderExists(const std::string& name) const {
        struct stat st {};
        return ::stat((dir + "/UserData/" + name).c_str(), &st) == 0 && S_ISDIR(st.st_mode);
    }

    std::string dir;
    ServerState state;
    FakeGui gui{state};
    int port = 0;

  private:
    std::string root_;
    std::thread thread_;
    bool stopped_ = false;
};

// A client admitted as callsign (the test fails when no key comes back); `key`, when given,
// receives the key.
inline std::unique_ptr<TestClient> admitted(TestServer& server, const std::string& callsign,
                                            std::string* key = nullptr) {
    auto client = std::make_unique<TestClient>(server.port);
    const std::string reply = admit(*client, callsign);
    EXPECT_EQ(reply.size(), 8u) << callsign;
    if (key != nullptr) *key = reply;
    return client;
}
