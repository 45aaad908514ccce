// Two connected users on one socketpair, for the tests of a user's windows: the selected user,
// slot 1, has a temporary folder, and the test reads the other end of its connection.
#pragma once

#include <sys/socket.h>
#include <unistd.h>

#include <cstring>
#include <string>

#include "fake_dialog.h"
#include "fake_gui.h"
#include "shell/slots/server_state.h"
#include "temp_dir.h"
#include "test_server.h"

struct TwoUsers {
    static constexpr int kSlot = 1;

    // `ownerBase` numbers the windows the test opens.
    explicit TwoUsers(WindowHandle ownerBase) : owner{ownerBase} {
        EXPECT_TRUE(state.slots.create(2));
        state.gui = &gui;
        EXPECT_EQ(::socketpair(AF_UNIX, SOCK_STREAM, 0, pair), 0);
        for (int i = 0; i < 2; ++i) {
            EXPECT_TRUE(allocateSlot(state.slots, i, static_cast<SocketHandle>(pair[0])));
            state.slots.slot(i).admitted = kOn;
            state.slots.slot(i).connState = kConnected;
        }
        slot().userDir = dir.path;
        state.slots.selectedSlot = kSlot;
    }
    ~TwoUsers() {
        ::close(pair[0]);
        if (pair[1] >= 0) ::close(pair[1]);
    }
    TwoUsers(const TwoUsers&) = delete;
    TwoUsers& operator=(const TwoUsers&) = delete;

    UserSlot& slot() { return state.slots.slot(kSlot); }

    // What the user's end of the connection has received so far, waiting (5 s at most) for at
    // least n bytes.
    std::string received(std::size_t n = 0) {
        std::string all;
        TestServer::waitFor([&] {
            char buf[4096];
            ssize_t got;
            while ((got = ::recv(pair[1], buf, sizeof buf, MSG_DONTWAIT)) > 0)
                all.append(buf, static_cast<std::size_t>(got));
            return all.size() >= n;
        });
        return all;
    }

    TempDir dir;
    ServerState state;
    FakeGui gui{state};
    int pair[2] = {-1, -1};
    FakeOwner owner;
};
