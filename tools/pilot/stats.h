// Counters of what a pilot sent and received, by tag, readable from any thread.
#pragma once

#include <atomic>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace pilot {

// Sections the pilot sends and commands it receives, in the order the JSON lists them.
inline constexpr const char* kSentTags[] = {"quit", "regs", "rege", "regd", "navi",
                                            "radi", "elec", "gpsd", "cont", "tran"};
inline constexpr const char* kReceivedTags[] = {"radi", "elec", "gpso", "navi", "eng1", "eng2",
                                                "eng3", "eng4", "engt", "regs", "rego", "loat",
                                                "actt", "rest", "deat", "quit"};
constexpr int kSentTagCount = 10;
constexpr int kReceivedTagCount = 16;

struct TagCount {
    std::atomic<std::uint64_t> sections{0};
    std::atomic<std::uint64_t> bytes{0};
};

class Stats {
  public:
    void countSent(std::string_view tag, std::size_t bytes);
    void countReceived(std::string_view tag, std::size_t bytes);
    std::uint64_t sentSections(std::string_view tag) const;
    std::uint64_t sentBytes(std::string_view tag) const;
    std::uint64_t receivedSections(std::string_view tag) const;
    std::uint64_t receivedBytes(std::string_view tag) const;

    std::atomic<std::uint64_t> strayBytes{0};    // stray bytes put between sections
    std::atomic<std::uint64_t> unknownBytes{0};  // received bytes that started no command
    std::atomic<std::uint64_t> reconnects{0};

    // {"sent":{"navi":{"sections":1,"bytes":428},...},"received":{...},"strayBytes":0,...}
    // listing only the tags with a count.
    std::string json() const;
    // Adds another pilot's counts into this one (for the process's total).
    void add(const Stats& other);

  private:
    TagCount sent_[kSentTagCount];
    TagCount received_[kReceivedTagCount];
};

}  // namespace pilot
