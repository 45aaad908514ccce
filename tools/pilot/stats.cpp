// Per-tag counters and their JSON form.
#include "stats.h"

namespace pilot {

namespace {

// Counts sections and bytes per tag and renders them as JSON. A linear search turns a tag into its
// position in a table, and that position indexes the counter array beside it, so table and array
// must keep the same order and length. Sent and received tags have separate tables: "radi" is 5 in
// the first and 0 in the second. Counters are atomic one by one, so a reader running beside a
// writer may see a section before its bytes.
template <std::size_t N>
int indexOf(const char* const (&tags)[N], std::string_view tag) {
    for (std::size_t k = 0; k < N; ++k)
        if (tag == tags[k]) return static_cast<int>(k);
    return -1;
}

template <std::size_t N>
void appendGroup(std::string& out, const char* name, const char* const (&tags)[N],
                 const TagCount* counts) {
    out += '"';
    out += name;
    out += "\":{";
    bool first = true;
    for (std::size_t k = 0; k < N; ++k) {
        // Read once, so that the zero test and the printed number agree while other threads count.
        const auto sections = counts[k].sections.load();
        if (sections == 0) continue;
        // Skipped tags make k useless for placing commas, hence the flag.
        if (!first) out += ',';
        first = false;
        out += '"';
        out += tags[k];
        out += "\":{\"sections\":" + std::to_string(sections) +
               ",\"bytes\":" + std::to_string(counts[k].bytes.load()) + "}";
    }
    out += '}';
}

}  // namespace

void Stats::countSent(std::string_view tag, std::size_t bytes) {
    const int k = indexOf(kSentTags, tag);
    // A tag outside the table is dropped, while the readers below answer 0 for it.
    if (k < 0) return;
    sent_[k].sections.fetch_add(1);
    sent_[k].bytes.fetch_add(bytes);
}

void Stats::countReceived(std::string_view tag, std::size_t bytes) {
    const int k = indexOf(kReceivedTags, tag);
    if (k < 0) return;
    received_[k].sections.fetch_add(1);
    received_[k].bytes.fetch_add(bytes);
}

std::uint64_t Stats::sentSections(std::string_view tag) const {
    const int k = indexOf(kSentTags, tag);
    return k < 0 ? 0 : sent_[k].sections.load();
}
std::uint64_t Stats::sentBytes(std::string_view tag) const {
    const int k = indexOf(kSentTags, tag);
    return k < 0 ? 0 : sent_[k].bytes.load();
}
std::uint64_t Stats::receivedSections(std::string_view tag) const {
    const int k = indexOf(kReceivedTags, tag);
    return k < 0 ? 0 : received_[k].sections.load();
}
std::uint64_t Stats::receivedBytes(std::string_view tag) const {
    const int k = indexOf(kReceivedTags, tag);
    return k < 0 ? 0 : received_[k].bytes.load();
}

// Each counter is loaded separately, so the total is no snapshot of a pilot still running.
void Stats::add(const Stats& o) {
    for (int k = 0; k < kSentTagCount; ++k) {
        sent_[k].sections += o.sent_[k].sections.load();
        sent_[k].bytes += o.sent_[k].bytes.load();
    }
    for (int k = 0; k < kReceivedTagCount; ++k) {
        received_[k].sections += o.received_[k].sections.load();
        received_[k].bytes += o.received_[k].bytes.load();
    }
    strayBytes += o.strayBytes.load();
    unknownBytes += o.unknownBytes.load();
    reconnects += o.reconnects.load();
}

std::string Stats::json() const {
    std::string out = "{";
    appendGroup(out, "sent", kSentTags, sent_);
    out += ',';
    appendGroup(out, "received", kReceivedTags, received_);
    out += ",\"strayBytes\":" + std::to_string(strayBytes.load());
    out += ",\"unknownBytes\":" + std::to_string(unknownBytes.load());
    out += ",\"reconnects\":" + std::to_string(reconnects.load());
    out += '}';
    return out;
}

}  // namespace pilot
