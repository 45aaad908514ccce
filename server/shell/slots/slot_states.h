// The values of the states the slot table and the server state keep as plain numbers. The fields
// stay bytes and int32 atomics; these names only spell out what 0 and 1 mean in each.
#pragma once

#include <cstdint>

// SlotTable::slotState, one byte per slot.
constexpr std::uint8_t kSlotFree = 0;
constexpr std::uint8_t kSlotAllocated = 1;

// UserSlot::connState.
constexpr std::int32_t kDisconnected = 0;
constexpr std::int32_t kConnected = 1;

// The plain on/off flags: a slot's admitted, recordingActive, transitionActive, sendBusy,
// connectionBroken and releasing, the table's userListStale, the view flags and the run flags.
constexpr std::int32_t kOff = 0;
constexpr std::int32_t kOn = 1;
