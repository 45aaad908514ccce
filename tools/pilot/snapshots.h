// The four instrument snapshot bodies ("navi", "radi", "elec", "gpsd") built from the aircraft.
#pragma once

#include <array>
#include <cstdint>

#include "aircraft.h"
#include "engines.h"
#include "wire/bcd.h"
#include "wire/sections.h"

namespace pilot {

constexpr std::size_t kNaviBody = kNavBodySize;
constexpr std::size_t kRadiBody = kRadioBodySize;
constexpr std::size_t kElecBody = kElecBodySize;
constexpr std::size_t kGpsdBody = kGpsBodySize;

// The radio stack: what is tuned, and where the tuned stations stand relative to the field.
struct RadioStack {
    double com1 = 122.80, com2 = 121.50, com1Stby = 118.10, com2Stby = 119.25;
    double nav1 = 113.90, nav2 = 110.30, nav1Stby = 112.50, nav2Stby = 110.90;
    int adfKhz = 345;
    int transponder = 7000;
    int nav1Obi = 90, nav2Obi = 270;
    // NAV1: a VOR-DME on the field. NAV2: an ILS with DME 5 km west of it, runway heading 270.
    // ADF: an NDB 2 km north of the field.
    LocalPoint nav1At{0, 0}, nav2At{0, -5000}, adfAt{2000, 0};
    const char* nav1Id = "KES";
    const char* nav2Id = "IKS";
    const char* adfId = "KS";
};

std::array<std::uint8_t, kNaviBody> encodeNavi(const AircraftState& s);
std::array<std::uint8_t, kRadiBody> encodeRadi(const AircraftState& s, const FlightOptions& o,
                                               const RadioStack& r = {});
std::array<std::uint8_t, kElecBody> encodeElec(const AircraftState& s, const Engines& engines);
std::array<std::uint8_t, kGpsdBody> encodeGpsd(const AircraftState& s);

}  // namespace pilot
