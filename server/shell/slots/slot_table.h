// The user slot table: one UserSlot record per admitted (or returning) user.
#pragma once

#include <atomic>
#include <cstdint>
#include <string>
#include <vector>

#include "base/log_stream.h"
#include "base/spin_lock.h"
#include "base/time_index.h"
#include "dialog/window_handle.h"
#include "platform/sockets.h"
#include "shell/slots/alert_state.h"
#include "shell/slots/forcing_table.h"
#include "shell/slots/framing_state.h"
#include "shell/slots/lesson_slot.h"
#include "shell/slots/radar_track.h"
#include "shell/slots/recording_request.h"
#include "shell/slots/reference_position.h"
#include "shell/slots/scenario.h"
#include "shell/slots/slot_states.h"
#include "shell/slots/snapshot_areas.h"
#include "shell/slots/var_format.h"
#include "shell/slots/zone_action_list.h"
#include "shell/slots/zone_shape.h"

class DialogLogic;
class GuiPort;

constexpr int kWindowEntries = 64;
constexpr int kGoOutEntries = 256;

// Entries of UserSlot::windows.
enum WindowEntry {
    kUserManagerEntry = 0,
    kRadioViewEntry = 1,
    kElectricsViewEntry = 2,
    kGpsViewEntry = 3,
    kEngineControlsEntry = 4,
    kNavigationViewEntry = 5,
    kFlightRecorderEntry = 32,
    kTransitionEntry = 33,
    kBoardZonesEntry = 34,  // the Board's "Zones..." while it uploads to this user
};

// Ranges of UserSlot::windows. The live entries hold the instrument views and the console, which
// show or act on the connection and close on every disconnect; the lasting entries hold the
// recorder and the transition dialog, whose work goes on across a dropped connection, and close
// only when the slot is released. Entry kUserManagerEntry, below both, is the User Manager itself.
constexpr int kFirstWindowEntry = kUserManagerEntry;
constexpr int kLastWindowEntry = kWindowEntries - 1;
constexpr int kFirstLiveEntry = 1;
constexpr int kLastLiveEntry = 31;
constexpr int kFirstLastingEntry = 32;
constexpr int kLastLastingEntry = kLastWindowEntry;

// Text fields hold their whole wire field plus a terminator, so a field sent without a NUL is
// kept whole rather than overrunning the record.
struct UserSlot {
    std::atomic<std::int32_t> admitted{kOff};
    std::atomic<SocketHandle> socket{kNoSocket};
    char callsign[33] = {};
    std::int32_t bufferSize = 0;
    std::int32_t transferRate = 0;
    char userType[33] = {};
    char aircraftMaker[33] = {};
    char aircraftModel[37] = {};
    std::int32_t engineCount = 0;
    char engineType[9] = {};
    std::atomic<std::int32_t> connState{kDisconnected};
    std::int32_t resumeKey[2] = {};
    std::atomic<std::int32_t> listRow{-1};
    FramingState framing;  // the receive framing of the current connection's stream
    std::atomic<std::int32_t> recordingActive{kOff};
    std::atomic<std::int32_t> transitionActive{kOff};
    std::atomic<std::int32_t> sendBusy{kOff};
    std::atomic<std::int32_t> transitionsHeld{0};
    // Zones of the last upload, numbered from transitionsHeld on, that the client has neither
    // confirmed nor refused yet: their action lists stay until its count arrives.
    std::atomic<std::int32_t> zonesUploaded{0};
    std::atomic<std::int32_t> recordSampleSize{0};  // written at Register, read by the framing
    std::int32_t recordVarCount = 0;
    std::atomic<WindowHandle> windows[kWindowEntries] = {};
    RecordingRequest recordingRequest;
    VarFormat recordFormats[kMaxListVars] = {};
    ZoneActionList zoneActions[kMaxZones];
    ZoneFormat zoneFormats[kMaxZones] = {};
    // The geometry of each zone uploaded, by zone number, for the Radar: zones 0 to
    // transitionsHeld - 1 are the client's. Written by Add load, read by the Radar; GUI thread.
    std::vector<ZoneShape> zoneShapes;
    SlotScenario scenario;  // what a crossing of each zone starts
    ReferencePosition referencePosition;
    // Held by the GUI thread while it stores a format (recordFormats, zoneFormats) or the
    // reference point, and by a log's writer while it copies those a line uses: each line takes
    // every change whole, before the line or after it.
    SpinLock formatLock;
    // The full path of the user's folder, as long as serverDir makes it. Written at admission,
    // before `admitted`; unchanged afterwards.
    std::string userDir;
    // The call-sign's first folder, userDir without the digit a later visit adds (UserData\ALPHA
    // for UserData\ALPHA2): the call-sign's folders are it and it followed by 1 to 9. Written with
    // userDir.
    std::string userDirBase;
    LogStream flightLogFile;
    LogStream transitionLogFile;
    // Beside each log, which line was written when (opened and closed with it).
    TimeIndex flightTimeIndex;
    TimeIndex transitionTimeIndex;
    SnapshotAreas snapshots;
    RadarTrack track;  // the positions of the "navi" sections, for the Radar
    // Which admission made this record (the table counts them), so that a window opened for a row
    // of the users list can tell that its slot still holds the same user.
    std::uint32_t serial = 0;
    std::int32_t index = -1;  // the slot the record is in
    // Set by a sender whose send failed or timed out; the connection thread then ends the
    // connection as a disconnect.
    std::atomic<std::int32_t> connectionBroken{kOff};
    // Set under the record lock when the release begins; no window registers after that.
    std::atomic<std::int32_t> releasing{kOff};
    // The client's forcings belong to this user alone; they outlive the console and go with the
    // slot.
    ForcingTable forcing;
    AlertState alerts;  // which of this user's alerts are on
    // Last, so that it goes first when the record is freed: a lesson that has not finished ends
    // with the slot.
    LessonSlotState lesson;
};

// The slot's sending cycle, the sendBusy flag that gives one sender at a time the user's socket:
// waitForSendCycle takes it, waiting for a running one to end; endSendCycle gives it back.
void waitForSendCycle(UserSlot& slot);
void endSendCycle(UserSlot& slot);

// How a slot is given back (see releaseSlot).
enum class ReleaseWay {
    AfterGoOut,  // connection thread, after the disconnect of a user in goOutList
    Delete,      // GUI thread, operator's Delete on a disconnected user
    Quit,        // connection thread, the client sent "quit"
    Refused,     // connection thread, admission refused or abandoned after allocateSlot
};

struct SlotTable {
    std::int32_t slotCount = 0;
    UserSlot** slots = nullptr;                      // slotCount pointers
    std::atomic<std::uint8_t>* slotState = nullptr;  // slotCount bytes: kSlotFree or kSlotAllocated
    std::atomic<std::int32_t> selectedSlot{-1};
    std::atomic<SocketHandle> goOutList[kGoOutEntries] = {};
    // Keeps the GUI thread's Delete from freeing a record while the connection thread reads the
    // records of disconnected users (the read set, call-sign and key checks, RESUME). Held only
    // for short scans and state changes, never across a call into the gui port.
    SpinLock recordLock;
    std::uint32_t lastSerial = 0;  // written by allocateSlot only
    // kOn when the connection thread changed what the users list shows; it refreshes the list once
    // at the end of its turn (refreshStaleUserList), however many users came and went in it.
    std::atomic<std::int32_t> userListStale{kOff};

    SlotTable() = default;
    SlotTable(const SlotTable&) = delete;
    SlotTable& operator=(const SlotTable&) = delete;
    ~SlotTable();

    // Allocates both arrays for `count` free slots (a negative count is taken as 0). False when the
    // memory cannot be had; the table is then empty.
    bool create(std::int32_t count);

    bool isAllocated(int i) const {
        return i >= 0 && i < slotCount && slotState[i].load() == kSlotAllocated;
    }
    UserSlot& slot(int i) { return *slots[i]; }
};

// The lowest free slot index, or -1.
int findFreeSlot(const SlotTable& table);

// Creates slot i's record (all fields zero, files closed), marks it allocated and sets its socket.
// False when the record cannot be allocated; the slot stays free.
bool allocateSlot(SlotTable& table, int i, SocketHandle socket);

// The first step of Delete: true when slot i's user is disconnected, and then it is taken out of
// reach of RESUME and of the call-sign check (admitted kOff) until releaseSlot frees it.
bool beginDelete(SlotTable& table, int i);

// Gives slot i back in the given way (log files closed, windows closed through the gui port,
// goOutList entry emptied, record freed). Waits for a sending cycle running on the slot to end
// before the record is freed. Delete refreshes the users list at once; the connection thread's
// AfterGoOut and Quit mark it stale (userListStale); Refused leaves it alone.
void releaseSlot(SlotTable& table, GuiPort& gui, int i, ReleaseWay way);

// True when an admitted slot holds exactly this call-sign (byte-wise, case-sensitive).
bool callsignInUse(const SlotTable& table, const char* callsign);

// The first admitted slot with this call-sign, if its resume key matches; otherwise -1.
int findResumeSlot(const SlotTable& table, std::int32_t key0, std::int32_t key1,
                   const char* callsign);

// The first allocated slot listed at this row, or -1 ("none"); its record's serial into *serial.
int slotForListRow(SlotTable& table, int row, std::uint32_t* serial = nullptr);

// Registers a per-user dialog's window in entry `entry` of slot i, for as long as the window
// exists, when slot i is allocated, not being released and (unless `serial` is 0) still holds the
// user of that serial. False otherwise: the dialog's user is gone, and the dialog should close.
// Under the record lock, so a release either closes the registered window before it frees the
// record or has begun before the registration, which then fails.
bool registerSlotWindow(SlotTable& table, int i, std::uint32_t serial, WindowEntry entry,
                        DialogLogic& logic, WindowHandle window);

// Sends the close command to each non-zero windows entry from `first` to `last` (either direction),
// synchronously through the gui port.
void closeSlotWindows(SlotTable& table, GuiPort& gui, int i, int first, int last);

// goOutList helpers: the entry index holding the socket, or -1; put into the first empty entry
// (-1 when full); empty the entry holding the socket.
int goOutFind(const SlotTable& table, SocketHandle s);
int goOutAdd(SlotTable& table, SocketHandle s);
void goOutRemove(SlotTable& table, SocketHandle s);
