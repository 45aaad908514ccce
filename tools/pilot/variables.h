// Values of the simulator variables that a recording or a zone crossing asks for, in their types'
// widths and in the raw units that the server's plain-reading conversions expect.
#pragma once

#include <cstdint>
#include <string>

#include "aircraft.h"
#include "engines.h"
#include "snapshots.h"
#include "wire.h"

namespace pilot {

// Value type codes; the special code is 255 in a recording request and -1 in a zone action list.
enum ValueType : int { kTypeN = 1, kTypeB = 2, kTypeE = 3, kTypeF = 4, kTypeD = 5, kTypeC = 6 };
constexpr int kIdSystemTime = -1;
constexpr int kIdOrientedPosition = -2;

// Everything a value may be taken from.
struct SampleContext {
    const AircraftState& state;
    const Engines& engines;
    const FlightOptions& flight;
    const RadioStack& radios;
    // With a value of 0 or more, TICK18 is this instead of the clock's ticks: the number of the
    // recording's sample, so that a log can be checked for every value once and in order.
    std::int64_t sampleNumber = -1;
};

bool isSpecialType(int type);  // 255 or -1
// Bytes one value takes: 8, 4, 16, 16 or 24; 0 for a type (or special identifier) without one.
int valueWidth(int id, int type);
// The raw number of a variable, in the unit its plain reading converts from; the variables the
// aircraft does not model get a slow deterministic wave around 50.
double rawValue(int id, const SampleContext& c);
// The text of a variable of type C.
std::string textValue(int id, const SampleContext& c);
// Appends one value in its type's width.
void appendValue(Bytes& out, int id, int type, const SampleContext& c);

}  // namespace pilot
