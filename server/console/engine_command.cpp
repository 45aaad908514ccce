// Building engine orders and their wire bytes.
#include "console/engine_command.h"

#include "base/little_endian.h"

// Turns an order into a tag, mode and action, and lays a command out as 12 bytes: four tag
// characters, the mode at offset 4 and the action at offset 8. Target 3 gives "eng3"; adding to
// '0' yields a digit only for targets of one digit.
EngineCommand makeEngineCommand(const EngineOrder& order) {
    if (order.target == kAllEngines) return {{'e', 'n', 'g', 't'}, CommandMode::Set, 0};
    const char digit = static_cast<char>('0' + order.target);
    const CommandMode mode = order.action == EngineAction::Start ? CommandMode::Set : order.mode;
    return {{'e', 'n', 'g', digit}, mode, static_cast<std::int32_t>(order.action)};
}

std::array<unsigned char, kEngineCommandSize> encodeEngineCommand(const EngineCommand& command) {
    std::array<unsigned char, kEngineCommandSize> bytes{};
    for (int k = 0; k < 4; ++k) bytes[k] = static_cast<unsigned char>(command.tag[k]);
    le::putI32(bytes.data() + 4, static_cast<std::int32_t>(command.mode));
    le::putI32(bytes.data() + 8, command.action);
    return bytes;
}
