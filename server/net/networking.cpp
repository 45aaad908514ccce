// startNetworking: the listening socket and the operator's messages about its failures.
#include "net/networking.h"

#include "platform/gui_port.h"
#include "platform/sockets.h"
#include "shell/slots/server_state.h"

bool startNetworking(ServerState& state) {
    GuiPort& gui = *state.gui;
    if (!sock::startup()) {
        gui.messageBox("WSAStartup Failed", "Error", MessageIcon::Error);
        return false;
    }
    SocketHandle listening = sock::createTcp();
    bool usable = listening != kNoSocket;
    if (!usable) gui.messageBox("Error creation socket", "Error", MessageIcon::Error);
    if (!sock::bindAny(listening, state.port)) {
        gui.messageBox("Error bind socket", "ERRORE", MessageIcon::Error);
        usable = false;
    }
    if (!sock::listen(listening)) {
        gui.messageBox("Error listen check your connection", "ERROR", MessageIcon::Error);
        usable = false;
    }
    // A socket that is not listening would be reported readable at every wait; without it the
    // connection loop idles instead.
    if (!usable && listening != kNoSocket) {
        sock::close(listening);
        listening = kNoSocket;
    }
    state.listenSocket = listening;
    return true;
}
