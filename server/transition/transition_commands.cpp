// The Transition window's commands: their sending cycles and their messages.
#include "transition/transition_commands.h"

#include <string>

#include "base/little_endian.h"
#include "net/cycle/send_cycle.h"
#include "net/cycle/send_failure_messages.h"
#include "platform/files.h"
#include "platform/output_file.h"
#include "shell/slots/server_state.h"
#include "transition/scenario_actions.h"
#include "transition/scenario_file.h"
#include "transition/transition_log.h"
#include "transition/zone_file.h"
#include "transition/zone_upload.h"
#include "wire/tags.h"

namespace {

const TransitionMessage kSent = {"", MessageIcon::Warning};
const TransitionMessage kNoLog = {"Error during creation of transition zone file",
                                  MessageIcon::Error};
const TransitionMessage kUploadWaiting = {
    "An upload to this user still waits for the user's zone count: retry in a moment",
    MessageIcon::Warning};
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
    return sendMessage(SendPlace::Transition, sendInCycle(s, tag, kTagSize));
}

// The zones the client will hold, beside its logs. Like a column file, a file that cannot be
// written changes nothing else: the upload goes on, nothing is said.
void writeHeldZones(const UserSlot& s) {
    // Zones the client held before this server knew their shapes: no sound file can say them.
    for (const ZoneShape& z : s.zoneShapes)
        if (z.vertices.empty()) return;
    const std::string bytes = encodeZoneFile(s.zoneShapes);
    const std::string path = s.userDir + files::pathSeparator() + kHeldZonesFileName;
    if (std::unique_ptr<OutputFile> f = createOutputFile(path.c_str()))
        f->write(bytes.data(), bytes.size());
}

}  // namespace

namespace {

// Sends "loat" and starts the upload thread with the checked file `bytes` of `count` zones and
// their action lists (zones numbered from `first`, the slot's transitionsHeld at the check), and
// with
// `activateMode`, the activation after them in the same cycle.
TransitionMessage upload(ServerState& state, int slot, int first, std::string bytes,
                         std::int32_t count, const std::vector<ScenarioAction>& scenario,
                         const std::int32_t* activateMode) {
    UserSlot& s = state.slots.slot(slot);
    std::vector<ZoneShape> shapes = zoneShapes(bytes);
    const std::size_t fileSize = bytes.size();
    bytes.resize(fileSize + static_cast<std::size_t>(count) * ZoneActionList::kWireSize);
    auto* records = reinterpret_cast<unsigned char*>(bytes.data() + fileSize);
    for (int z = first; z < first + count; ++z) {
        s.zoneFormats[z].zoneSampleSize = s.zoneActions[z].sampleSize();
        s.zoneActions[z].encode(records + (z - first) * ZoneActionList::kWireSize);
    }
    SendCycle cycle(s);
    if (!cycle.taken() || !cycle.send(outbound::kLoat.text, kTagSize))
        return sendMessage(SendPlace::Transition, cycle.result());
    // The cycle passes to the upload thread, which gives it back: no other sender can come
    // between "loat" and the file, and the slot is not freed while the upload runs.
    // Set before the thread starts: the client's count may arrive as soon as the bytes are out.
    s.zonesUploaded.store(count);
    if (!startUpload(state, slot, std::move(bytes), cycle, activateMode)) {
        s.zonesUploaded.store(0);
        // The client waits for a file that will not come: end the connection, as a short send
        // does.
        sock::shutdown(s.socket.load());
        return sendMessage(SendPlace::ZoneUpload, SendResult::Short);
    }
    // Drawn once the client's count takes them in.
    s.zoneShapes.resize(static_cast<std::size_t>(first));
    s.zoneShapes.insert(s.zoneShapes.end(), shapes.begin(), shapes.end());
    writeHeldZones(s);
    installScenario(s, first, scenario);
    return kSent;
}

}  // namespace

TransitionMessage addLoad(ServerState& state, const TransitionWindowState& file) {
    UserSlot& s = state.slots.slot(file.slot);
    const int first = s.transitionsHeld.load();
    std::string bytes;
    // Read and checked again: the file may have changed since Open.
    const ZoneFileResult check = readZoneFile(file.path, first, bytes);
    if (!check.usable()) return {zoneFileMessage(check), MessageIcon::Warning};
    // The client takes the count from the file, the server sends as many action lists as Open
    // read: the two must agree, or the client reads the upload wrongly.
    if (check.count != file.fileZoneCount) return kFileChanged;
    // Read again with it: a scenario that does not read stops the upload.
    const ScenarioRead scenario = readScenarioFile(file.path, zoneShapes(bytes));
    if (!scenario.ok()) return {scenario.error, MessageIcon::Warning};
    return upload(state, file.slot, first, std::move(bytes), check.count, scenario.actions,
                  nullptr);
}

TransitionMessage uploadAndActivate(ServerState& state, int slot, const std::string& path,
                                    std::int32_t mode) {
    UserSlot& s = state.slots.slot(slot);
    // A second upload now would number its zones as the first one's.
    if (s.zonesUploaded.load() != 0) return kUploadWaiting;
    const int first = s.transitionsHeld.load();
    std::string bytes;
    const ZoneFileResult check = readZoneFile(path.c_str(), first, bytes);
    if (!check.usable()) return {zoneFileMessage(check), MessageIcon::Warning};
    const ScenarioRead scenario = readScenarioFile(path, zoneShapes(bytes));
    if (!scenario.ok()) return {scenario.error, MessageIcon::Warning};
    if (!openTransitionLog(s)) return kNoLog;
    clearZoneActions(s.zoneActions, first);
    const TransitionMessage m =
        upload(state, slot, first, std::move(bytes), check.count, scenario.actions, &mode);
    // The client heard nothing: the log opened for it waits for no records.
    if (!m.sent()) s.transitionLogFile.close();
    return m;
}

TransitionMessage activateCheck(UserSlot& s, std::int32_t mode) {
    if (!openTransitionLog(s)) return kNoLog;
    SendCycle cycle(s);
    if (cycle.taken() && cycle.send(outbound::kActt.text, kTagSize)) {
        unsigned char code[outbound::kActt.bodyLength];
        le::putI32(code, mode);
        cycle.send(code, outbound::kActt.bodyLength);
        return sendMessage(SendPlace::Transition, cycle.result());
    }
    cycle.giveBack();
    // The client did not hear "actt": the log opened for it waits for no records.
    s.transitionLogFile.close();
    s.transitionTimeIndex.close();
    return sendMessage(SendPlace::Transition, cycle.result());
}

TransitionMessage resetZones(UserSlot& s) {
    return sendTag(s, outbound::kRest.text);
}

TransitionMessage deactivateCheck(UserSlot& s) {
    return sendTag(s, outbound::kDeat.text);
}
