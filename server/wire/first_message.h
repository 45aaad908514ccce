// The layout of a new connection's first message, INITUSER or RESUME, and the greeting before it.
#pragma once

// The greeting and the fixed replies.
inline constexpr char kGreeting[] = "KESTRELSKYDECK SERVER v1.00 betaTest";  // 36 bytes sent
constexpr int kGreetingSize = 36;

// INITUSER: offset and size of each field.
namespace initUserLayout {
constexpr int kSize = 160;
constexpr int kBufferSize = 8;     // int32
constexpr int kTransferRate = 12;  // int32
constexpr int kCallsign = 16, kCallsignSize = 32;
constexpr int kUserType = 48, kUserTypeSize = 32;
constexpr int kMaker = 80, kMakerSize = 32;
constexpr int kModel = 112, kModelSize = 36;
constexpr int kEngineCount = 148;  // int32
constexpr int kEngineType = 152, kEngineTypeSize = 8;
}  // namespace initUserLayout

// RESUME: offset and size of each field.
namespace resumeLayout {
constexpr int kSize = 86;
constexpr int kKey0 = 6;   // int32
constexpr int kKey1 = 10;  // int32
constexpr int kCallsign = 22, kCallsignSize = 64;
}  // namespace resumeLayout
