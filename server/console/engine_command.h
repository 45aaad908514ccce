// The 12-byte engine and fuel-valve order sent to a client: tag, mode and action.
#pragma once

#include <array>
#include <cstdint>

#include "wire/tags.h"

// Mode of an order. Force is 0 and Set is 1 on the wire.
enum class CommandMode : std::int32_t { Force = 0, Set = 1, Unforce = 2 };

enum class EngineAction : std::int32_t {
    Fail = 0,
    Unfail = 1,
    Start = 2,
    OpenValve = 3,
    CloseValve = 4,
};

// Target of the automatic start of all engines; engines and valves are 1 to 4.
constexpr int kAllEngines = 0;

// One order as the console gives it: the target (1 to 4, or kAllEngines), what to do and how.
struct EngineOrder {
    int target;
    EngineAction action;
    CommandMode mode;
};

constexpr int kEngineCommandSize = 12;
static_assert(kEngineCommandSize == kTagSize + outbound::kEngineOrders[0].bodyLength,
              "an order is its tag and its body");

struct EngineCommand {
    char tag[4];  // "eng1" to "eng4", or "engt"
    CommandMode mode;
    std::int32_t action;
};

// The command for an order. A start of one engine is always Set; the automatic start is always
// "engt", Set, 0, whatever mode and action the order carries.
EngineCommand makeEngineCommand(const EngineOrder& order);

// The command's wire bytes, integers least significant byte first.
std::array<unsigned char, kEngineCommandSize> encodeEngineCommand(const EngineCommand& command);
