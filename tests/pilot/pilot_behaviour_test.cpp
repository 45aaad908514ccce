// The pilot's engine console, recording, zones, command framing and command line, without a
// network.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>

#include "aircraft.h"
#include "command_reader.h"
#include "engines.h"
#include "options.h"
#include "recording.h"
#include "stats.h"
#include "variables.h"
#include "zones.h"

using namespace pilot;

namespace {

Bytes bytesOf(const std::string& s) {
    return Bytes(s.begin(), s.end());
}

// A recording request laid out as the server sends it.
Bytes requestBlock(const std::vector<std::pair<int, int>>& vars, int delayMs, int measures,
                   int mode = 0) {
    // The block starts all zero, so a field that a test leaves alone reads as 0: conditions stay
    // inactive and logicOp is 0 unless the test writes them at their offsets afterwards.
    Bytes b(kRecordingRequestSize, 0);
    for (std::size_t k = 0; k < vars.size(); ++k) {
        // Ids take two bytes each from offset 0 and types one byte each from 256. That leaves room
        // for 128 variables: the ids then end at 255 and the types at 383, just before the count
        // at 384. A longer list would overwrite the fields behind it.
        putU16(b.data() + 2 * k, static_cast<std::uint16_t>(vars[k].first));
        b[256 + k] = static_cast<std::uint8_t>(vars[k].second);
    }
    putI32(b.data() + 384, static_cast<std::int32_t>(vars.size()));
    putI32(b.data() + 388, delayMs);
    putI32(b.data() + 392, measures);
    putI32(b.data() + 440, mode);
    return b;
}

// The least a sample needs: an aircraft state, two engines, the radios and the flight's options.
// The flight must stay declared before the state, because members are initialised in order of
// declaration and the state is computed from it.
struct World {
    FlightOptions flight;
    Engines engines{2};
    RadioStack radios;
    AircraftState state = Aircraft(flight).at(30);
    SampleContext context() const { return {state, engines, flight, radios}; }
};

}  // namespace

// The steps run in order on one set of engines, so each answer depends on the orders before it.
// Moving or removing a row can change the codes expected further down.
TEST(PilotEngines, OrdersAnswerWithTheirAcknowledgementCodes) {
    Engines e(2);
    const struct {
        // Engines are numbered from 1, and 0 asks for the automatic start. In the answered rows
        // for engines 1 to 4 the code is a multiple of four plus the engine number less one:
        // forced failed is 104 for engine 1, and a missing engine is 128 + 2 = 130 for engine 3
        // and 128 + 3 = 131 for engine 4.
        int n;
        std::int32_t mode, action;
        int code;  // -1: no answer
        const char* what;
    } steps[] = {
        {1, kModeForce, kActionFail, 104, "Forced Failed"},
        {1, kModeSet, kActionUnfail, 104, "a held failure wins over a repair"},
        {1, kModeSet, kActionStart, 104, "a failed engine does not start"},
        {1, kModeUnforce, kActionFail, 108, "Unforced Failed"},
        {1, kModeSet, kActionUnfail, 112, "Reactivated"},
        {1, kModeSet, kActionStart, 124, "Started"},
        {2, kModeSet, kActionFail, 101, "Failed"},
        {2, kModeForce, kActionUnfail, 117, "Forced reactivated"},
        {2, kModeUnforce, kActionUnfail, 121, "Unforced reactivated"},
        {3, kModeForce, kActionFail, 130, "No Engine"},
        {4, kModeUnforce, kActionUnfail, 131, "No Engine"},
        {3, kModeSet, kActionStart, 134, "start: No Engine"},
        {2, kModeSet, kActionOpenValve, 137, "Opened"},
        {2, kModeForce, kActionCloseValve, 153, "Forced closing"},
        {2, kModeSet, kActionOpenValve, 153, "a held closing wins"},
        {2, kModeUnforce, kActionCloseValve, 157, "Forced closing eliminated"},
        {2, kModeForce, kActionOpenValve, 141, "Forced opened"},
        {2, kModeUnforce, kActionOpenValve, 145, "Unforced opened"},
        {1, kModeSet, kActionCloseValve, 148, "Closed"},
        {4, kModeSet, kActionOpenValve, 163, "valve: No Engine"},
        {0, kModeSet, kActionFail, 164, "automatic start"},
        {1, 7, kActionFail, -1, "unknown mode"},
        {1, kModeSet, 9, -1, "unknown action"},
    };
    for (const auto& s : steps) {
        // An order with an unknown mode or action gives an empty result, which is turned into -1
        // so that one comparison serves both kinds of row.
        const auto code = e.apply(s.n, s.mode, s.action);
        EXPECT_EQ(code ? *code : -1, s.code) << s.what;
    }
    // Engine 1's valve is closed, so the automatic start left it stopped; engine 2 runs.
    EXPECT_FALSE(e.engine(1).running);
    // Engine 2 was failed early on, but was repaired later and its valve was last ordered open, so
    // nothing holds it back from the automatic start.
    EXPECT_TRUE(e.engine(2).running);
    // With no engines at all the automatic start is still answered, but with 165 instead of 164.
    EXPECT_EQ(*Engines(0).apply(0, kModeSet, kActionFail), 165);
}

TEST(PilotRecording, RequestIsDecodedAndItsSampleSizeFollowsTheTypes) {
    Bytes b =
        requestBlock({{73, kTypeN}, {23, kTypeD}, {19, kTypeC}, {-1, 255}, {-2, 255}}, 100, 50);
    // The first condition's fields are written by hand: id at 396, type at 400, value at 416,
    // active flag at 432 and comparison at 448. The operator that joins the two conditions is at
    // 444. The second condition's id, type and value lie 8 bytes after the first's, its flag and
    // comparison 4 bytes after.
    putI32(b.data() + 396, 73);
    putI32(b.data() + 400, 1);
    putF64(b.data() + 416, -3.0);
    putI32(b.data() + 432, 1);
    putI32(b.data() + 444, 2);
    putI32(b.data() + 448, 3);
    const RecordingRequest r = RecordingRequest::parse(b.data());
    EXPECT_EQ(r.varCount, 5);
    // The id was stored as the 16 bits 0xFFFF, so it must be read back as signed. An unsigned read
    // would give 65535 and the special variable would not be recognised.
    EXPECT_EQ(r.varIds[3], -1);
    EXPECT_EQ(r.varTypes[4], 255);
    EXPECT_EQ(r.delayMs, 100);
    EXPECT_EQ(r.measureCount, 50);
    EXPECT_EQ(r.condVarId[0], 73);
    EXPECT_EQ(r.condValue[0], -3.0);
    EXPECT_EQ(r.condActive[0], 1);
    EXPECT_EQ(r.logicOp, 2);
    EXPECT_EQ(r.condCompare[0], 3);
    // In the order of the list: 8 bytes for the N value, 4 for D, 16 for the C text, 16 for id -1
    // (four integers of time) and 24 for id -2 (three doubles of position), 68 in all.
    EXPECT_EQ(r.sampleSize(), 8 + 4 + 16 + 16 + 24);
}

// The values are packed without gaps in the order of the request, so each offset below is the sum
// of the sizes before it: 8 + 8 for the two N values puts the first D at 16, and the text at 28
// puts the time at 44. Inserting a variable shifts all the later offsets.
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
    // The section is its four-byte tag followed by one sample. The last variable, id 500 with type
    // 9, is covered only here: whatever size sampleSize gives it, the section built must agree, or
    // the receiver would lose its place in the stream.
    ASSERT_EQ(s.size(), 4u + r.sampleSize());
    EXPECT_EQ(std::string(s.begin(), s.begin() + 4), "regd");
    const std::uint8_t* p = s.data() + 4;
    // The raw altitude is in metres: 304.8 * 100 / 30.48 gives 1000 ft.
    EXPECT_NEAR(getF64(p) * 100 / 30.48, w.state.altFt, 1e-9) << "PLANE_ALTITUDE read as feet";
    // The raw latitude is a distance in metres along a circle of 40000700 m, so 45 degrees travels
    // as 5000087.5.
    EXPECT_NEAR(getF64(p + 8) * 360 / 40000700, w.state.lat, 1e-12) << "PLANE_LATITUDE";
    // The frequency is four BCD digits with the leading 1 left out: 122.80 becomes 2280, one digit
    // to each half byte.
    EXPECT_EQ(getU32(p + 16), 0x2280u) << "COM 122.80";
    EXPECT_EQ(getU32(p + 20), 0x7000u) << "transponder";
    EXPECT_EQ(getI32(p + 24), 2) << "engines";
    EXPECT_EQ(getText(p + 28, 16), "KS");
    EXPECT_EQ(getU32(p + 44), static_cast<std::uint32_t>(w.state.hour));
    EXPECT_EQ(getU32(p + 48), static_cast<std::uint32_t>(w.state.minute));
    // Seconds and milliseconds fill offsets 52 to 59, then the position follows. Here the values
    // are plain degrees and feet, unlike the raw units of ids 71 and 73 above.
    EXPECT_DOUBLE_EQ(getF64(p + 60), w.state.lat);
    EXPECT_DOUBLE_EQ(getF64(p + 68), w.state.lon);
    EXPECT_DOUBLE_EQ(getF64(p + 76), w.state.altFt);
}

TEST(PilotRecording, FixNumberSendsItsSamplesEveryDelayThenEnds) {
    World w;
    Recording rec;
    // Mode 0 sends a fixed number of samples, here three, 100 ms apart. The clock is passed in as
    // a number, so the test needs no waiting.
    rec.begin(RecordingRequest::parse(requestBlock({{61, kTypeN}}, 100, 3).data()), 1000);
    std::vector<Bytes> out;
    std::vector<std::int64_t> sentAt;
    // The loop runs 300 ms beyond the last expected sample, so a recording that failed to stop
    // would send more and break the count.
    for (std::int64_t t = 1000; t <= 1600; t += 10) {
        const std::size_t before = out.size();
        rec.tick(t, w.context(), out);
        // One time is noted per tick that sent something, however many sections it added. At 1300
        // the list grows from two to four, which is why four sections have only three times.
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
        // Operator 1 needs either active condition and 2 needs the active ones to hold. Under
        // operator 0 the outcome is turned round: condition 1 alone holds but gives false, and
        // condition 2 alone fails but gives true. An inactive condition is left out, so operator 2
        // with only condition 1 active is true. With neither active, operator 1 gives false.
        int active1, active2, logicOp;
        bool holds;
    } cases[] = {
        {1, 1, 1, true}, {1, 1, 2, false}, {1, 1, 0, false}, {1, 0, 0, false},
        {0, 1, 0, true}, {0, 1, 2, false}, {1, 0, 2, true},  {0, 0, 1, false},
    };
    for (const auto& c : cases) {
        // Mode 1 records on conditions. The measure count of 0 sets no limit here, as the ten
        // samples expected below show.
        Bytes b = requestBlock({{267, kTypeB}}, 50, 0, 1);
        putI32(b.data() + 396, 267), putI32(b.data() + 400, kTypeB);
        putI32(b.data() + 404, 267), putI32(b.data() + 408, kTypeB);
        putF64(b.data() + 416, 2.0), putF64(b.data() + 424, 5.0);
        putI32(b.data() + 432, c.active1), putI32(b.data() + 436, c.active2);
        putI32(b.data() + 444, c.logicOp);
        putI32(b.data() + 448, 1), putI32(b.data() + 452, 2);
        const RecordingRequest r = RecordingRequest::parse(b.data());
        EXPECT_EQ(conditionsHold(r, w.context()), c.holds)
            << c.active1 << c.active2 << " op " << c.logicOp;
        // In Condition mode samples go out only while the conditions hold, until "rego".
        Recording rec;
        rec.begin(r, 0);
        std::vector<Bytes> out;
        for (int t = 0; t <= 500; t += 10) rec.tick(t, w.context(), out);
        // The first sample is due one delay after the start, so with a delay of 50 they fall at
        // 50, 100 and so on up to 500, which makes ten.
        EXPECT_EQ(out.size(), c.holds ? 10u : 0u);
        // The recording stays active even when the conditions never held and nothing was sent,
        // since they may come true later.
        EXPECT_TRUE(rec.active());
    }
}

namespace {

// A square zone 200 m across around a point 0.01 degree north and east of the field, from 500 to
// 1500 ft: side faces 0 south, 1 east, 2 north, 3 west; 4 floor, 5 ceiling.
Bytes squareUpload(const FlightOptions& o, const ActionList* actions = nullptr) {
    // Half the side, 100 m, in degrees. A degree of longitude shrinks with latitude, so the two
    // directions need their own factors or the zone would not be square.
    const double dLat = 100 / metresPerDegreeLat(), dLon = 100 / metresPerDegreeLon(o.homeLat);
    const double lat = o.homeLat + 0.01, lon = o.homeLon + 0.01;
    // The corners go south-west, south-east, north-east, north-west. Side face k runs from corner
    // k to the next one, which gives the face numbers named above, so reordering the corners would
    // renumber the faces the tests expect.
    Bytes b = zoneFile({{{{lat - dLat, lon - dLon},
                          {lat - dLat, lon + dLon},
                          {lat + dLat, lon + dLon},
                          {lat + dLat, lon - dLon}},
                         500,
                         1500}});
    // The zone file holds only the geometry, and an upload carries one action list per zone behind
    // it. Without actions the record is still sent, all zero, so that its count reads 0.
    Bytes record(kActionListSize, 0);
    if (actions) {
        putI32(record.data(), actions->count);
        for (int k = 0; k < actions->count; ++k) {
            // The ids start right after the count and the types at 516 = 4 + 4 * 128, so the ids
            // have a fixed room of 128 entries however few are used.
            putI32(record.data() + 4 + 4 * k, actions->ids[k]);
            putI32(record.data() + 516 + 4 * k, actions->types[k]);
        }
    }
    b.insert(b.end(), record.begin(), record.end());
    return b;
}

// Builds a position from metres north and east of the field, the opposite conversion to toLocal,
// so that the paths below can be written as distances from the zone's centre.
Fix at(const FlightOptions& o, double northM, double eastM, double altFt) {
    Fix f;
    toLatLon(o, {northM, eastM}, f.lat, f.lon);
    f.altFt = altFt;
    return f;
}

}  // namespace

TEST(PilotZones, UploadIsDelimitedByItsOwnContent) {
    FlightOptions o;
    const Bytes upload = squareUpload(o);
    std::size_t length = 0;
    EXPECT_EQ(scanZoneUpload(upload.data(), upload.size(), length), UploadScan::Complete);
    // Four bytes for the number of zones, 4 for the zone's number of vertices, 16 for its floor
    // and ceiling, 16 for each of the four vertices, then the action list.
    EXPECT_EQ(length, 4 + 4 + 16 + 4 * 16 + kActionListSize);
    // The cuts leave nothing, part of the zone count, part of the vertex count, and all but the
    // last byte. Each must ask for more rather than fail, because a network stream can break
    // anywhere.
    for (std::size_t cut : {std::size_t{0}, std::size_t{3}, std::size_t{7}, upload.size() - 1})
        EXPECT_EQ(scanZoneUpload(upload.data(), cut, length), UploadScan::NeedMore) << cut;
    // A count out of range must be told apart from a short upload: waiting for more bytes would
    // never make it valid.
    Bytes bad = upload;
    putI32(bad.data() + 4, 2);  // a zone of two vertices
    EXPECT_EQ(scanZoneUpload(bad.data(), bad.size(), length), UploadScan::Bad);
    putI32(bad.data(), 129);
    EXPECT_EQ(scanZoneUpload(bad.data(), bad.size(), length), UploadScan::Bad);
}

TEST(PilotZones, CrossingsDependOnTheCheckMode) {
    FlightOptions o;
    ZoneSet zones(o);
    Bytes upload = squareUpload(o);
    ASSERT_EQ(zones.load(upload.data(), upload.size()), 1);
    const LocalPoint c = toLocal(o, o.homeLat + 0.01, o.homeLon + 0.01);
    using Faces = std::vector<int>;
    // Collision counts a face only where the path goes through the face itself, while semispace
    // counts the whole plane it lies in. A path 300 m north of the centre passes 200 m clear of
    // the zone, yet it still crosses the planes of the east and west sides.
    const struct {
        const char* path;
        Fix a, b;
        Faces collision, semispace;
    } cases[] = {
        {"west to east through it", at(o, c.north, c.east - 300, 1000),
         at(o, c.north, c.east + 300, 1000), Faces{1, 3}, Faces{1, 3}},
        {"west to east north of it", at(o, c.north + 300, c.east - 300, 1000),
         at(o, c.north + 300, c.east + 300, 1000), Faces{}, Faces{1, 3}},
        {"climbing out through the ceiling", at(o, c.north, c.east, 1400),
         at(o, c.north, c.east + 10, 1600), Faces{5}, Faces{5}},
        {"climbing beside it", at(o, c.north + 300, c.east, 1400),
         at(o, c.north + 300, c.east, 1600), Faces{}, Faces{5}},
        {"inside, not moving out", at(o, c.north, c.east, 1000), at(o, c.north + 10, c.east, 1000),
         Faces{}, Faces{}},
    };
    for (const auto& k : cases) {
        // The precheck mode must find exactly the faces that plain collision finds, so both share
        // one expected list.
        for (std::int32_t mode : {kCollision, kSemispace, kCollisionPrecheck}) {
            Faces faces;
            for (const Crossing& x : zones.crossings(k.a, k.b, mode)) {
                EXPECT_EQ(x.zone, 0);
                faces.push_back(x.face);
            }
            // Only the set of faces matters here. Flying from west to east meets face 3 before
            // face 1, while the expected lists are in rising order.
            std::sort(faces.begin(), faces.end());
            EXPECT_EQ(faces, mode == kSemispace ? k.semispace : k.collision)
                << k.path << " mode " << mode;
        }
    }
    // The crossing point lies on the face: the east side, 100 m east of the centre.
    const auto x = zones.crossings(at(o, c.north, c.east, 1000), at(o, c.north, c.east + 300, 1000),
                                   kCollision);
    ASSERT_EQ(x.size(), 1u);
    EXPECT_NEAR(toLocal(o, x[0].lat, x[0].lon).east - c.east, 100, 0.01);
    // The path is level, so a height interpolated between its ends must stay at 1000 ft.
    EXPECT_NEAR(x[0].altFt, 1000, 1e-9);
}

// One stream holds fixed-length commands, variable ones, stray bytes and one request inside
// another. It is fed in several piece sizes, and each must give the same commands, payloads and
// counts.
TEST(PilotCommands, StreamIsCutIntoCommandsHoweverItArrives) {
    FlightOptions o;
    Bytes stream = bytesOf("radi");
    Bytes eng = bytesOf("eng2");
    // The command is its four-byte tag, then the mode and the action at four bytes each.
    eng.resize(12);
    putI32(eng.data() + 4, kModeForce);
    putI32(eng.data() + 8, kActionOpenValve);
    stream.insert(stream.end(), eng.begin(), eng.end());
    stream.insert(stream.end(), {'x', 'y', 'z'});  // three stray bytes
    Bytes regs = bytesOf("regs");
    const Bytes block = requestBlock({{73, kTypeN}}, 100, 5);
    regs.insert(regs.end(), {'n', 'a', 'v', 'i'});  // the poll thread's request between the cycles
    regs.insert(regs.end(), block.begin(), block.end());
    stream.insert(stream.end(), regs.begin(), regs.end());
    Bytes loat = bytesOf("loat");
    const Bytes upload = squareUpload(o);
    loat.insert(loat.end(), upload.begin(), upload.end());
    stream.insert(stream.end(), loat.begin(), loat.end());
    // The length of 8 is given because the payload contains zero bytes; without it the string
    // would end at the first one and lose the last three bytes of the number.
    for (const std::string& t :
         {std::string("actt\x03\0\0\0", 8), std::string("deat"), std::string("quit")})
        stream.insert(stream.end(), t.begin(), t.end());

    // "navi" comes before "regs" although the tag of "regs" arrives first: a command is delivered
    // once its payload is complete, and "navi" sits between that tag and its block.
    const std::vector<std::string> expected = {"radi", "eng2", "navi", "regs",
                                               "loat", "actt", "deat", "quit"};
    // The whole stream at once, then single bytes, then 3 bytes, which splits the four-byte tags
    // at changing places, then 100, which splits the longer payloads.
    for (std::size_t piece : {stream.size(), std::size_t{1}, std::size_t{3}, std::size_t{100}}) {
        CommandReader reader;
        std::vector<Command> got;
        for (std::size_t at = 0; at < stream.size(); at += piece)
            reader.feed(stream.data() + at, std::min(piece, stream.size() - at), got);
        std::vector<std::string> tags;
        for (const auto& c : got) tags.push_back(c.tag);
        EXPECT_EQ(tags, expected) << "pieces of " << piece;
        EXPECT_EQ(reader.unknownBytes(), 3u);
        // Nothing may remain held after the last command, whatever the piece size.
        EXPECT_EQ(reader.pending(), 0u);
        ASSERT_EQ(got.size(), expected.size());
        EXPECT_EQ(got[1].payload, Bytes(eng.begin() + 4, eng.end()));
        // The block must come out without the four bytes of "navi" that interrupted it.
        EXPECT_EQ(got[3].payload, block);
        EXPECT_EQ(got[4].payload, upload);
        EXPECT_EQ(getI32(got[5].payload.data()), 3);
    }
}

TEST(PilotCommandLine, FlagsSetTheirFieldsAndBadOnesAreRefused) {
    const CliOptions c = parseArgs({"--host",
                                    "localhost",
                                    "--port",
                                    "2323",
                                    "--callsign",
                                    "ABC",
                                    "--pilots",
                                    "3",
                                    "--duration",
                                    "2.5",
                                    "--stats",
                                    "--engines",
                                    "4",
                                    "--flight",
                                    "track",
                                    "--resume",
                                    "0000abcd:ffffffff",
                                    "--split",
                                    "--stray-every",
                                    "5",
                                    "--partial-init",
                                    "20"},
                                   23);
    // An empty error means the arguments were accepted. The test stops here otherwise, since the
    // fields would then tell nothing.
    ASSERT_EQ(c.error, "");
    EXPECT_EQ(c.pilot.host, "localhost");
    EXPECT_EQ(c.pilot.port, 2323);
    EXPECT_EQ(c.pilots, 3);
    EXPECT_DOUBLE_EQ(c.durationS, 2.5);
    EXPECT_TRUE(c.stats);
    EXPECT_EQ(c.pilot.engineCount, 4);
    EXPECT_EQ(c.pilot.flight.kind, FlightKind::Track);
    EXPECT_TRUE(c.pilot.resumeFirst);
    // The key is two 32-bit hexadecimal halves kept as signed numbers, so ffffffff must become -1
    // rather than be refused as too large.
    EXPECT_EQ(c.pilot.resumeKey[0], 0xabcd);
    EXPECT_EQ(c.pilot.resumeKey[1], -1);
    EXPECT_TRUE(c.pilot.split);
    EXPECT_EQ(c.pilot.strayEvery, 5);
    EXPECT_EQ(c.pilot.partialInit, 20);
    // Without --port the port passed in as the default is used.
    EXPECT_EQ(parseArgs({}, 4321).pilot.port, 4321);
    // The help shows the port in force (from KES_PORT), not a fixed 23.
    EXPECT_NE(helpText(4321).find("--port P"), std::string::npos);
    EXPECT_NE(helpText(4321).find("[4321]"), std::string::npos);
    EXPECT_EQ(helpText(4321).find("[23]"), std::string::npos);
    // The index counts from 0 but the callsigns count from 1, so index 1 of three pilots is
    // "ABC2". A single pilot keeps the callsign without a number.
    EXPECT_EQ(pilotNumber(c.pilot, 1, 3).callsign, "ABC2");
    EXPECT_EQ(pilotNumber(c.pilot, 0, 1).callsign, "ABC");
    // In order: a flag without its value, a port of zero, one engine more than the four accepted
    // above, an unknown flight kind, a key without its second half, an unknown flag and a negative
    // duration.
    for (const auto& bad : std::vector<std::vector<std::string>>{{"--port"},
                                                                 {"--port", "0"},
                                                                 {"--engines", "5"},
                                                                 {"--flight", "loop"},
                                                                 {"--resume", "12"},
                                                                 {"--bogus"},
                                                                 {"--duration", "-1"}})
        EXPECT_NE(parseArgs(bad, 23).error, "") << bad[0];
}

namespace {

// A file that can't be opened gives an empty result rather than an error, so callers must check
// the size before they read from it.
Bytes readFile(const std::string& path) {
    Bytes out;
    if (FILE* f = std::fopen(path.c_str(), "rb")) {
        std::uint8_t buf[4096];
        std::size_t n;
        while ((n = std::fread(buf, 1, sizeof buf, f)) > 0) out.insert(out.end(), buf, buf + n);
        std::fclose(f);
    }
    return out;
}

}  // namespace

TEST(PilotZones, ExampleFilesAreCrossedAsTheProtocolGuideSays) {
    const struct {
        const char* file;
        int zones;
        int crossingsPerLap;
    } cases[] = {{"circuit-gates.zones", 4, 8}, {"east-sector.zones", 1, 2}};
    for (const auto& c : cases) {
        Bytes upload = readFile(std::string(KES_EXAMPLES_DIR) + "/" + c.file);
        // This also catches a missing file, and must stop the test because the next line reads
        // four bytes.
        ASSERT_GE(upload.size(), 4u) << c.file;
        EXPECT_EQ(getI32(upload.data()), c.zones);
        // The example files hold the geometry alone. The added zero bytes stand for one empty
        // action list per zone, without which the scan would ask for more.
        upload.resize(upload.size() + static_cast<std::size_t>(c.zones) * kActionListSize);
        std::size_t length = 0;
        ASSERT_EQ(scanZoneUpload(upload.data(), upload.size(), length), UploadScan::Complete);
        EXPECT_EQ(length, upload.size());
        const Aircraft aircraft;
        // The zones take the aircraft's own options, so that both measure from the same field.
        ZoneSet zones(aircraft.options());
        EXPECT_EQ(zones.load(upload.data(), upload.size()), c.zones);
        // One lap of the default circuit in steps of the pilot's crossing check.
        const double lap = 2 * 3.14159265358979 * 3000 / (100 * 1852.0 / 3600);
        // The lap is a circle of 3000 m radius flown at 100 knots, or 51.4 m/s: about 18850 m in
        // 366 s. At 0.05 s a step that is some 7300 steps of about 2.6 m.
        int crossings = 0;
        AircraftState a = aircraft.at(0);
        for (double t = 0.05; t <= lap; t += 0.05) {
            const AircraftState b = aircraft.at(t);
            crossings += static_cast<int>(
                zones.crossings({a.lat, a.lon, a.altFt}, {b.lat, b.lon, b.altFt}, kCollision)
                    .size());
            // Each step starts where the last one ended, so the path has no gaps in which a face
            // could be missed.
            a = b;
        }
        // A zone flown through counts twice, once going in and once coming out: four gates give 8
        // crossings and one sector gives 2.
        EXPECT_EQ(crossings, c.crossingsPerLap) << c.file;
    }
}

// Keeps the guide in step with the code: a command added, or a length changed, without its row in
// the guide fails here. A guide that can't be read comes back empty and fails for every tag.
TEST(PilotDocs, ProtocolGuideListsEveryCommandWithItsLength) {
    const Bytes doc = readFile(std::string(KES_EXAMPLES_DIR) + "/../docs/protocol.md");
    const std::string text(doc.begin(), doc.end());
    for (const char* tag : kReceivedTags) {
        const int len = fixedCommandLength(reinterpret_cast<const std::uint8_t*>(tag));
        // The row is searched for as exact text, spaces included, so a new layout of the guide's
        // table needs the same change here. A negative length marks a command whose size depends
        // on its content.
        const std::string row = std::string("| \"") + tag + "\" | " +
                                (len < 0 ? std::string("variable") : std::to_string(len)) + " |";
        EXPECT_NE(text.find(row), std::string::npos) << row;
    }
}
