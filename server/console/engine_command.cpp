// Building engine orders and their wire bytes.
#include "console/engine_command.h"

#include <cstring>

#include "base/little_endian.h"

// Turns an order into a command, then the command into 12 bytes: the tag at 0, the mode at 4 and
// the action at 8. The command starts out as Set with action 0, and the early return leaves the
// automatic start at just that.
EngineCommand makeEngineCommand(const EngineOrder& order) {
    EngineCommand command{{}, CommandMode::Set, 0};
    // The target is the table index, so it must be 0 to 4.
    std::memcpy(command.tag, outbound::kEngineOrders[order.target].text, kTagSize);
    if (order.target == kAllEngines) return command;
    command.mode = order.action == EngineAction::Start ? CommandMode::Set : order.mode;
    command.action = static_cast<std::int32_t>(order.action);
    return command;
}

// A start of engine 2 becomes "eng2", then 01 00 00 00 for Set and 02 00 00 00 for Start.
std::array<unsigned char, kEngineCommandSize> encodeEngineCommand(const EngineCommand& command) {
    std::array<unsigned char, kEngineCommandSize> bytes{};
    for (int k = 0; k < 4; ++k) bytes[k] = static_cast<unsigned char>(command.tag[k]);
    le::putI32(bytes.data() + 4, static_cast<std::int32_t>(command.mode));
    le::putI32(bytes.data() + 8, command.action);
    return bytes;
}
