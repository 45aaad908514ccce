// The sending procedure of engine orders and the texts of its outcomes.
#include "console/send_engine_command.h"

#include "console/forcing_rules.h"
#include "net/cycle/send_cycle.h"
#include "resource.h"

namespace {

// Sends one engine order to a user and tells the caller which status text it concerns and what to
// put there. sendEngineCommand checks the connection and the held forcings first, then encodes and
// sends, and notes the forcing only after a complete send. A refusal or failure comes back as a
// result code, which engineSendMessage turns into the message box's text.
int statusIdOf(const EngineOrder& order) {
    if (order.target == kAllEngines) return IDC_EC_AUTO_STATUS;
    // Engine 3 gives the group's first id plus 2, so the four ids of each status group must stay
    // consecutive in the resources.
    const int i = order.target - 1;
    switch (order.action) {
        case EngineAction::Start:
            return IDC_EC_START_STATUS_1 + i;
        case EngineAction::OpenValve:
        case EngineAction::CloseValve:
            return IDC_EC_VALVE_STATUS_1 + i;
        default:
            return IDC_EC_ENGINE_STATUS_1 + i;
    }
}

const char* waitTextOf(const EngineOrder& order) {
    // Tested before the mode, because a start carries whatever mode is checked but goes out as
    // Set: with Force checked it still reads "Starting, wait".
    if (order.target == kAllEngines || order.action == EngineAction::Start) return "Starting, wait";
    switch (order.mode) {
        case CommandMode::Force:
            return "Forcing, wait";
        case CommandMode::Unforce:
            return "Unforcing, wait";
        default:
            return "Setting, wait";
    }
}

}  // namespace

EngineSendOutcome sendEngineCommand(UserSlot& slot, const EngineOrder& order, SendCycle* held) {
    const int statusId = statusIdOf(order);
    if (slot.connState.load() != kConnected)
        return {EngineSendResult::Disconnected, statusId, nullptr};
    if (forcingRefuses(slot.forcing, order))
        return {EngineSendResult::ForcingInExecution, statusId, nullptr};
    const auto bytes = encodeEngineCommand(makeEngineCommand(order));
    SendResult sent;
    // Without `held` the order gets a sending cycle of its own. A held cycle that was not taken
    // sends nothing and only passes on its reason; one that was taken is used and left for the
    // caller to give back.
    if (held == nullptr)
        sent = sendInCycle(slot, bytes.data(), kEngineCommandSize);
    else if (!held->taken())
        sent = held->result();
    else
        sent = held->send(bytes.data(), kEngineCommandSize) ? SendResult::Sent : held->result();
    switch (sent) {
        case SendResult::Busy:
            return {EngineSendResult::Busy, statusId, nullptr};
        case SendResult::Disconnected:  // gone since the check above: nothing went out
        case SendResult::Short:
            return {EngineSendResult::Short, statusId, nullptr};
        case SendResult::Sent:
            break;
    }
    // Reached only when all 12 bytes went out. A flag set after a short send would refuse later
    // orders while waiting for an acknowledgement the client has no reason to send.
    noteForceSent(slot.forcing, order);
    return {EngineSendResult::Sent, statusId, waitTextOf(order)};
}

EngineSendMessage engineSendMessage(EngineSendResult result) {
    switch (result) {
        case EngineSendResult::Disconnected:
            return {"User is actually disconnected", nullptr, MessageIcon::Warning};
        case EngineSendResult::ForcingInExecution:
            return {"There is already a forcing on execution", "Info", MessageIcon::Information};
        case EngineSendResult::Busy:
            return sendFailureMessage(SendPlace::EngineControls, SendResult::Busy);
        case EngineSendResult::Short:
            return sendFailureMessage(SendPlace::EngineControls, SendResult::Short);
        case EngineSendResult::Sent:
            break;
    }
    // Sent has no message, so the text is null and must not be shown.
    return {nullptr, nullptr, MessageIcon::Warning};
}
