// The flight logs of a fixed stream, byte for byte: 20 users record every value type (N, B, E, F,
// D as BCD, C and System Time) through the Flight recorder window's Register, and each sends the
// same seeded samples in blocks cut at seeded places. The logs' digests were taken from the server
// before its code was rearranged; any change to what a log holds, in any byte, fails here.
// KES_RECORDED_LOG_SAMPLES sets the samples per user (600 by default) and KES_RECORDED_LOG_DIGEST
// the digest expected for another length (6000, a minute at 100 a second: 2010f0b715911c6a).
#include <gtest/gtest.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "flight_recording.h"
#include "recorder/variable_catalogue.h"

namespace {

constexpr int kUsers = 20;
constexpr const char* kDigestOf600Samples = "c2de2d5d656448b0";

int samplesPerUser() {
    const char* text = std::getenv("KES_RECORDED_LOG_SAMPLES");
    const int n = text != nullptr ? std::atoi(text) : 0;
    return n > 0 ? n : 600;
}

// A small generator, the same on every platform.
struct Seeded {
    std::uint64_t s;
    std::uint32_t next() {
        s = s * 6364136223846793005ULL + 1442695040888963407ULL;
        return static_cast<std::uint32_t>(s >> 33);
    }
};

// 64-bit FNV-1a of a file's bytes.
std::uint64_t digest(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    std::uint64_t h = 14695981039346656037ULL;
    for (unsigned char c : s.str()) h = (h ^ c) * 1099511628211ULL;
    return h;
}

void putDouble(std::string& out, double v) {
    unsigned char b[8];
    std::memcpy(b, &v, 8);  // the test machine is little-endian, as the wire is
    out.append(reinterpret_cast<const char*>(b), 8);
}

void putWord(std::string& out, std::uint32_t v) {
    for (int k = 0; k < 4; ++k) out.push_back(static_cast<char>(v >> (8 * k)));
}

// A double over many magnitudes and signs, zero now and then.
double real(Seeded& g, int k) {
    const int exponent = static_cast<int>(g.next() % 13) - 3;
    double v = (static_cast<double>(g.next()) / 4294967296.0 - 0.5) * 2;
    for (int e = 0; e < (exponent < 0 ? -exponent : exponent); ++e)
        v = exponent < 0 ? v / 10 : v * 10;
    return k % 97 == 0 ? 0.0 : v;
}

// Sample k of user u, in the order of the list below: two doubles, three integers, a BCD
// frequency and a plain BCD number, a text of 16 characters and a System Time (hours, minutes,
// seconds and milliseconds as 32-bit words).
std::string sample(int u, int k, Seeded& g) {
    std::string body;
    putDouble(body, real(g, k));
    putDouble(body, real(g, k + 1));
    putWord(body, g.next());
    putWord(body, static_cast<std::uint32_t>(-(k * 7 + u)));
    putWord(body, static_cast<std::uint32_t>(k));
    putWord(body, 0x2280u + static_cast<std::uint32_t>(k % 0x100));  // 122.80 and on
    putWord(body, 0x1200u + static_cast<std::uint32_t>(k % 0x100));
    char text[17];
    std::snprintf(text, sizeof text, "U%02d-%011d", u, k);
    body.append(text, 16);
    const int ms = k * 10;
    putWord(body, static_cast<std::uint32_t>(10 + ms / 3600000));
    putWord(body, static_cast<std::uint32_t>(ms / 60000 % 60));
    putWord(body, static_cast<std::uint32_t>(ms / 1000 % 60));
    putWord(body, static_cast<std::uint32_t>(ms % 1000));
    return "regd" + body;
}

TEST(RecordedLogs, AFixedStreamGivesTheSameLogsByteForByte) {
    const int samples = samplesPerUser();
    TestServer server(kUsers);
    std::vector<std::unique_ptr<TestClient>> clients;
    for (int u = 0; u < kUsers; ++u) clients.push_back(admitted(server, numbered("R", u)));
    ASSERT_TRUE(TestServer::waitFor([&] { return server.gui.rows().size() == kUsers; }));
    // Each type button; for D a BCD frequency (COM, identifier 23) and a plain BCD number
    // (identifier 16); then System Time.
    const std::vector<RecordedVar> vars = {
        {1, IDC_FR_ADD_N},  {29, IDC_FR_ADD_N}, {2, IDC_FR_ADD_B},
        {3, IDC_FR_ADD_E},  {4, IDC_FR_ADD_F},  {22, IDC_FR_ADD_D},
        {15, IDC_FR_ADD_D}, {6, IDC_FR_ADD_C},  {VariableCatalogue::kSystemTimeRow, IDC_FR_ADD_B}};
    for (int u = 0; u < kUsers; ++u) registerRecording(server, u, vars, 10, samples);

    Seeded cuts{7};
    for (int u = 0; u < kUsers; ++u) {
        Seeded g{static_cast<std::uint64_t>(u) + 1};
        std::string stream = "regs";
        for (int k = 0; k < samples; ++k) stream += sample(u, k, g);
        stream += "rege";
        for (std::size_t at = 0; at < stream.size();) {
            const std::size_t n = std::min<std::size_t>(stream.size() - at, 1 + cuts.next() % 3000);
            ASSERT_TRUE(clients[static_cast<std::size_t>(u)]->send(stream.substr(at, n)));
            at += n;
        }
    }
    const auto ended = [&] {
        for (int u = 0; u < kUsers; ++u)
            if (server.state.slots.slot(u).recordingActive.load() != kOff) return false;
        return true;
    };
    ASSERT_TRUE(TestServer::waitFor(ended, 30000));

    std::uint64_t all = 14695981039346656037ULL;
    for (int u = 0; u < kUsers; ++u) {
        const std::string path = server.state.slots.slot(u).userDir + "/Regflt";
        ASSERT_EQ(logLines(path).size(), static_cast<std::size_t>(samples)) << path;
        all = (all ^ digest(path)) * 1099511628211ULL;
    }
    std::printf("digest of the %d logs of %d samples: %016llx\n", kUsers, samples,
                static_cast<unsigned long long>(all));
    // The digest for the default length is kept here; another length's may be given.
    const char* expected = std::getenv("KES_RECORDED_LOG_DIGEST");
    if (expected == nullptr && samples == 600) expected = kDigestOf600Samples;
    char got[17];
    std::snprintf(got, sizeof got, "%016llx", static_cast<unsigned long long>(all));
    if (expected != nullptr) {
        EXPECT_STREQ(got, expected);
    }
}

}  // namespace
