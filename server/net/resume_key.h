// Drawing a user's resume key.
#pragma once

#include <cstdint>

#include "shell/slots/slot_table.h"

// Draws both words from the system's cryptographic generator, again while another admitted slot
// holds the same pair. False when the generator fails.
bool drawResumeKey(const SlotTable& table, std::int32_t key[2]);
