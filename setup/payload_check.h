// What each file of Data.dat must look like before Setup writes and registers it.
#pragma once

#include <cstddef>
#include <string>

#include "payload_layout.h"

// Empty when the bytes of `entry` are what that file must be: a program starts with "MZ" and has
// the "PE" signature where its e_lfanew says; Vslot.dat holds a number where the server reads
// its slot count, read as the server reads it ("0x8" is 8); a document starts as a PDF. The zero
// bytes the payload tool pads a file with are allowed. Otherwise what is wrong, naming the file
// ("KES-Server.exe is not a Windows program").
std::string payloadEntryFault(const PayloadEntry& entry, const char* data, std::size_t size);
