// The portable steps of start-up and shutdown; the Win32 entry point runs them in order.
#pragma once

#include "shell/slots/server_state.h"

// First of all: serverDir, the current directory at start as a full path of any length, without
// a closing separator. Every file the server reads or writes is named from it, so nothing moves
// when the current directory changes later. "." only when the directory cannot be read.
void resolveServerDir(ServerState& state);

// Opens Vslot.dat in serverDir, reads the slot count from it and creates the slot table of that
// many slots. Returns 0 to go on, or the program's exit code (-1) after telling the operator why
// (the file cannot be opened, or the table not allocated).
int loadSlotTable(ServerState& state);

// Creates the "UserData" folder in serverDir, which holds one folder per admitted user, before
// the main window opens (an existing one is fine).
void createUserDataFolder(ServerState& state);

// The listening port: KES_PORT's value when it is a port number, else 23.
int portFromEnvironment(const char* value);

// The main window was created: raise the run flags and start the connection and poll threads.
void startWorkerThreads(ServerState& state);

// The main window is being destroyed: clear the run flags, end the lessons flown (their steps
// left ungraded, their sheets and class rows written) and close the listening socket and the
// socket of every connected user.
void stopServer(ServerState& state);
// The end line ("server stopped") of every alert that is on, for every user; by stopServer, and
// by the menu's Close, which ends the program without it.
void endAlertsAtStop(ServerState& state);
