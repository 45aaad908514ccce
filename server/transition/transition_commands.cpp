// The Transition window's commands: their sending cycles and their messages.
#include "transition/transition_commands.h"

#include <string>

#include "base/little_endian.h"
#include "net/cycle/send_cycle.h"
#include "net/cycle/send_failure_messages.h"
#include "shell/slots/server_state.h"
#include "transition/transition_log.h"
#include "transition/zone_file.h"
#include "transition/zone_upload.h"

namespace {

const TransitionMessage kSent = {"", MessageIcon::Warning};
const TransitionMessage kNoLog = {"Error during creation of transition zone file",
                                  MessageIcon::Error};
const TransitionMessage kFileChanged = {
    "The transition zone file has changed since it was opened: open it again",
    MessageIcon::Warning};

// The message of a send that did not go out, or kSent.
TransitionMessage sendMessage(SendPlace place, SendResult result) {
    const SendFailureMessage m = sendFailureMessage(place, result);
    if (m.text == nullptr) return kSent;
    return {m.text, m.icon};
}

TransitionMessage sendTag(UserSlot& s, const char* tag) {
    return sendMessage(SendPlace::Transition, sendInCycle(s, tag, 4));
}

}  // namespace

TransitionMessage addLoad(ServerState& state, const TransitionWindowState& file) {
    UserSlot& s = state.slots.slot(file.slot);
    const int first = s.transitionsHeld.load();
    std::string bytes;
    // Read and checked again: the file may have changed since Open.
    const ZoneFileResult check = readZoneFile(file.path, first, bytes);
    if (!check.usable()) return {zoneFileMessage(check), MessageIcon::Warning};
    const std::int32_t count = check.count;
    // The client takes the count from the file, the server sends as many action lists as Open
    // read: the two must agree, or the client reads the upload wrongly.
    if (count != file.fileZoneCount) return kFileChanged;
    const std::size_t fileSize = bytes.size();
    bytes.resize(fileSize + static_cast<std::size_t>(count) * ZoneActionList::kWireSize);
    auto* records = reinterpret_cast<unsigned char*>(bytes.data() + fileSize);
    for (int z = first; z < first + count; ++z) {
        s.zoneFormats[z].zoneSampleSize = s.zoneActions[z].sampleSize();
        s.zoneActions[z].encode(records + (z - first) * ZoneActionList::kWireSize);
    }
    SendCycle cycle(s);
    if (!cycle.taken() || !cycle.send("loat", 4))
        return sendMessage(SendPlace::Transition, cycle.result());
    // The cycle passes to the upload thread, which gives it back: no other sender can come
    // between "loat" and the file, and the slot is not freed while the upload runs.
    // Set before the thread starts: the client's count may arrive as soon as the bytes are out.
    s.zonesUploaded.store(count);
    if (!startUpload(state, file.slot, std::move(bytes), cycle)) {
        s.zonesUploaded.store(0);
        // The client waits for a file that will not come: end the connection, as a short send
        // does.
        sock::shutdown(s.socket.load());
        return sendMessage(SendPlace::ZoneUpload, SendResult::Short);
    }
    return kSent;
}

TransitionMessage activateCheck(UserSlot& s, std::int32_t mode) {
    if (!openTransitionLog(s)) return kNoLog;
    SendCycle cycle(s);
    if (cycle.taken() && cycle.send("actt", 4)) {
        unsigned char code[4];
        le::putI32(code, mode);
        cycle.send(code, 4);
        return sendMessage(SendPlace::Transition, cycle.result());
    }
    cycle.giveBack();
    // The client did not hear "actt": the log opened for it waits for no records.
    s.transitionLogFile.close();
    s.transitionTimeIndex.close();
    return sendMessage(SendPlace::Transition, cycle.result());
}

TransitionMessage resetZones(UserSlot& s) {
    return sendTag(s, "rest");
}

TransitionMessage deactivateCheck(UserSlot& s) {
    return sendTag(s, "deat");
}
