// The transition log: "transition.dat" in the user's folder, one crossing record per "tran"
// section that the client reports.
#pragma once

struct UserSlot;

// Creates or empties the user's transition log and opens it. False when it is still open from an
// earlier activation (it is then left as it is) or cannot be created.
bool openTransitionLog(UserSlot& slot);

// Writes one crossing record for the "tran" section at `section` (tag first, `length` bytes) to
// the slot's transition log; lost when the log is not open. Returns the section bytes the
// record stands for: the 36 of the header and the zone's sample size (0 for a zone number
// outside 0 to 127).
int writeCrossingRecord(UserSlot& slot, const unsigned char* section, int length);
