// The pilot's flight recording: the request, its samples, fixed numbers and conditions.
#include <gtest/gtest.h>

#include "aircraft.h"
#include "engines.h"
#include "options.h"
#include "pilot_test_support.h"
#include "recording.h"
#include "variables.h"

using namespace pilot;

namespace {

// The surroundings a sample is taken from: a flight, two engines, the radios and the aircraft's
// state 30 s into the flight. The tests build a request as raw bytes, parse it and hand it over
// with this context, either for a single sample, for a check of the conditions, or to a Recording
// that is ticked with made-up times, so no test waits on a clock.
struct World {
    FlightOptions flight;
    Engines engines{2};
    RadioStack radios;
    // Computed from flight, which must stay declared above it, because members are initialised in
    // the order of their declaration.
    AircraftState state = Aircraft(flight).at(30);
    SampleContext context() const { return {state, engines, flight, radios}; }
};

}  // namespace

TEST(PilotRecording, RequestIsDecodedAndItsSampleSizeFollowsTheTypes) {
    Bytes b =
        requestBlock({{73, kTypeN}, {23, kTypeD}, {19, kTypeC}, {-1, 255}, {-2, 255}}, 100, 50);
    // The first condition is written straight into the block: variable at 396, its type at 400,
    // value at 416, active flag at 432, the operator that joins the conditions at 444 and the
    // comparison at 448. The last three hold 1, 2 and 3, so swapped offsets would be noticed.
    putI32(b.data() + 396, 73);
    putI32(b.data() + 400, 1);
    putF64(b.data() + 416, -3.0);
    putI32(b.data() + 432, 1);
    putI32(b.data() + 444, 2);
    putI32(b.data() + 448, 3);
    const RecordingRequest r = RecordingRequest::parse(b.data());
    EXPECT_EQ(r.varCount, 5);
    EXPECT_EQ(r.varIds[3], -1);
    EXPECT_EQ(r.varTypes[4], 255);
    EXPECT_EQ(r.delayMs, 100);
    EXPECT_EQ(r.measureCount, 50);
    EXPECT_EQ(r.condVarId[0], 73);
    EXPECT_EQ(r.condValue[0], -3.0);
    EXPECT_EQ(r.condActive[0], 1);
    EXPECT_EQ(r.logicOp, 2);
    EXPECT_EQ(r.condCompare[0], 3);
    // In the order of the request: 8 bytes for type N, 4 for D, 16 for the text type C, 16 for the
    // entry -1 and 24 for -2, together 68.
    EXPECT_EQ(r.sampleSize(), 8 + 4 + 16 + 16 + 24);
}

TEST(PilotRecording, SampleValuesComeFromTheAircraftInTheirRawUnits) {
    World w;
    const RecordingRequest r = RecordingRequest::parse(requestBlock({{73, kTypeN},
                                                                     {71, kTypeN},
                                                                     {23, kTypeD},
                                                                     {38, kTypeD},
                                                                     {267, kTypeB},
                                                                     {19, kTypeC},
                                                                     {-1, 255},
                                                                     {-2, 255},
                                                                     {500, 9}},
                                                                    100, 1)
                                                           .data());
    const Bytes s = sampleSection(r, w.context());
    // The four extra bytes are the tag. Stopping on a wrong size protects the reads at fixed
    // offsets below. The last entry, {500, 9}, is checked through this size alone.
    ASSERT_EQ(s.size(), 4u + r.sampleSize());
    EXPECT_EQ(std::string(s.begin(), s.begin() + 4), "regd");
    const std::uint8_t* p = s.data() + 4;
    // The raw altitude is in metres: 304.8 * 100 / 30.48 gives 1000 ft.
    EXPECT_NEAR(getF64(p) * 100 / 30.48, w.state.altFt, 1e-9) << "PLANE_ALTITUDE read as feet";
    EXPECT_NEAR(getF64(p + 8) * 360 / 40000700, w.state.lat, 1e-12) << "PLANE_LATITUDE";
    // Each hex digit is one decimal digit, and the leading 1 of 122.80 is left out, hence 0x2280.
    EXPECT_EQ(getU32(p + 16), 0x2280u) << "COM 122.80";
    EXPECT_EQ(getU32(p + 20), 0x7000u) << "transponder";
    EXPECT_EQ(getI32(p + 24), 2) << "engines";
    EXPECT_EQ(getText(p + 28, 16), "KS");
    // The 16 bytes of entry -1 begin here with the hour and the minute; entry -2 follows at 60
    // with latitude, longitude and altitude as three doubles.
    EXPECT_EQ(getU32(p + 44), static_cast<std::uint32_t>(w.state.hour));
    EXPECT_EQ(getU32(p + 48), static_cast<std::uint32_t>(w.state.minute));
    EXPECT_DOUBLE_EQ(getF64(p + 60), w.state.lat);
    EXPECT_DOUBLE_EQ(getF64(p + 68), w.state.lon);
    EXPECT_DOUBLE_EQ(getF64(p + 76), w.state.altFt);
}

TEST(PilotRecording, FixNumberSendsItsSamplesEveryDelayThenEnds) {
    World w;
    Recording rec;
    rec.begin(RecordingRequest::parse(requestBlock({{61, kTypeN}}, 100, 3).data()), 1000);
    std::vector<Bytes> out;
    std::vector<std::int64_t> sentAt;
    // The ticks go on for 300 ms after the last expected sample, so one sample too many would be
    // caught.
    for (std::int64_t t = 1000; t <= 1600; t += 10) {
        const std::size_t before = out.size();
        rec.tick(t, w.context(), out);
        // Notes a time once per tick, however many messages the tick added. That is why four
        // messages give three times: the third sample and "rege" both leave at 1300.
        if (out.size() > before) sentAt.push_back(t);
    }
    ASSERT_EQ(out.size(), 4u);
    for (int k = 0; k < 3; ++k) EXPECT_EQ(std::string(out[k].begin(), out[k].begin() + 4), "regd");
    EXPECT_EQ(out[3], bytesOf("rege"));
    // "rege" follows the last sample at once.
    EXPECT_EQ(sentAt, (std::vector<std::int64_t>{1100, 1200, 1300}));
    EXPECT_FALSE(rec.active());
}

TEST(PilotRecording, ConditionsCombineByLogicOp) {
    World w;  // two engines
    // Condition 1 "NUMBER_OF_ENGINES = 2" holds, condition 2 "> 5" does not.
    const struct {
        // As the rows expect it, operator 1 needs one active condition that holds, 2 needs all
        // active ones to hold, and 0 needs that none does. So {0, 1, 0} is true, because condition
        // 2 alone is active and fails. With nothing active, operator 1 gives false.
        int active1, active2, logicOp;
        bool holds;
    } cases[] = {
        {1, 1, 1, true}, {1, 1, 2, false}, {1, 1, 0, false}, {1, 0, 0, false},
        {0, 1, 0, true}, {0, 1, 2, false}, {1, 0, 2, true},  {0, 0, 1, false},
    };
    for (const auto& c : cases) {
        Bytes b = requestBlock({{267, kTypeB}}, 50, 0, 1);
        // Both conditions test variable 267, the number of engines, and the second one's fields
        // follow directly after the first one's: 404 after 396, 424 after 416.
        putI32(b.data() + 396, 267), putI32(b.data() + 400, kTypeB);
        putI32(b.data() + 404, 267), putI32(b.data() + 408, kTypeB);
        putF64(b.data() + 416, 2.0), putF64(b.data() + 424, 5.0);
        putI32(b.data() + 432, c.active1), putI32(b.data() + 436, c.active2);
        putI32(b.data() + 444, c.logicOp);
        // Comparison 1 is "equal" and 2 is "greater", so 2 = 2 holds and 2 > 5 does not.
        putI32(b.data() + 448, 1), putI32(b.data() + 452, 2);
        const RecordingRequest r = RecordingRequest::parse(b.data());
        EXPECT_EQ(conditionsHold(r, w.context()), c.holds)
            << c.active1 << c.active2 << " op " << c.logicOp;
        // In Condition mode samples go out only while the conditions hold, until "rego".
        Recording rec;
        rec.begin(r, 0);
        std::vector<Bytes> out;
        for (int t = 0; t <= 500; t += 10) rec.tick(t, w.context(), out);
        // One sample every 50 ms, the first after a full delay, makes 10 by 500 ms.
        EXPECT_EQ(out.size(), c.holds ? 10u : 0u);
        // Failing conditions hold the samples back but do not end the recording.
        EXPECT_TRUE(rec.active());
    }
}
