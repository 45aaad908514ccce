// The forcing table's test before an order and its update after one.
#include "console/forcing_rules.h"

namespace {

// Tests the forcing table before an order and marks it after a Force. Both functions pass through
// one check of target and action, which also keeps the index target - 1 within 0 to 3 for the
// four-entry arrays.
bool isForceable(const EngineOrder& order) {
    if (order.target < 1 || order.target > 4) return false;
    switch (order.action) {
        case EngineAction::Fail:
        case EngineAction::Unfail:
        case EngineAction::OpenValve:
        case EngineAction::CloseValve:
            return true;
        default:
            return false;
    }
}

}  // namespace

bool forcingRefuses(const ForcingTable& table, const EngineOrder& order) {
    if (order.mode == CommandMode::Unforce || !isForceable(order)) return false;
    const int i = order.target - 1;
    // Either flag of a pair blocks both of its actions, for Set as well as Force: with
    // failForced[1] set, an Unfail for engine 2 is refused, while orders for valve 2 look at other
    // flags.
    if (order.action == EngineAction::Fail || order.action == EngineAction::Unfail)
        return table.failForced[i] != 0 || table.unfailForced[i] != 0;
    return table.openForced[i] != 0 || table.closeForced[i] != 0;
}

void noteForceSent(ForcingTable& table, const EngineOrder& order) {
    if (order.mode != CommandMode::Force || !isForceable(order)) return;
    const int i = order.target - 1;
    switch (order.action) {
        case EngineAction::Fail:
            table.failForced[i] = 1;
            break;
        case EngineAction::Unfail:
            table.unfailForced[i] = 1;
            break;
        case EngineAction::OpenValve:
            table.openForced[i] = 1;
            break;
        case EngineAction::CloseValve:
            table.closeForced[i] = 1;
            break;
        default:
            break;
    }
}
