// Setting only the control texts that changed: what reaches the dialog port on each refresh.
#include "views/shown_texts.h"

#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "fake_dialog.h"

namespace {

struct NoLogic : DialogLogic {
    bool onCommand(DialogPort&, int, int) override { return false; }
} noLogic;

// A dialog that also keeps every setText call in order.
class RecordingDialog : public FakeDialog {
  public:
    RecordingDialog() : FakeDialog(noLogic) {}
    void setText(int id, const std::string& text) override {
        sets.emplace_back(id, text);
        FakeDialog::setText(id, text);
    }
    void setTexts(const ControlText* texts, int count) override {
        batches.push_back(count);
        DialogPort::setTexts(texts, count);
    }
    std::vector<std::pair<int, std::string>> takeSets() { return std::exchange(sets, {}); }

    std::vector<std::pair<int, std::string>> sets;
    std::vector<int> batches;  // the count of each setTexts call: the window paints once a call
};

ViewTexts textsOf(std::initializer_list<std::pair<int, const char*>> entries) {
    ViewTexts t;
    for (auto [id, text] : entries) t.set(id, text);
    return t;
}

using Sets = std::vector<std::pair<int, std::string>>;

TEST(ShownTexts, OnlyChangedTextsAreSetInTheirOrder) {
    RecordingDialog dialog;
    ShownTexts shown;
    // The first refresh sets everything, the empty text included.
    EXPECT_EQ(shown.apply(dialog, textsOf({{1, "a"}, {2, ""}, {3, "c"}})), 3);
    EXPECT_EQ(dialog.takeSets(), (Sets{{1, "a"}, {2, ""}, {3, "c"}}));

    EXPECT_EQ(shown.apply(dialog, textsOf({{1, "a"}, {2, ""}, {3, "c"}})), 0);
    EXPECT_EQ(dialog.takeSets(), Sets{});

    EXPECT_EQ(shown.apply(dialog, textsOf({{1, "A"}, {2, ""}, {3, "C"}})), 2);
    EXPECT_EQ(dialog.takeSets(), (Sets{{1, "A"}, {3, "C"}}));

    // A refresh that leaves control 1 alone, then one that brings its old text back.
    shown.apply(dialog, textsOf({{2, "b"}, {3, "C"}}));
    EXPECT_EQ(dialog.takeSets(), (Sets{{2, "b"}}));
    shown.apply(dialog, textsOf({{3, "C"}, {1, "A"}, {2, "b"}}));
    EXPECT_EQ(dialog.takeSets(), Sets{});
    EXPECT_EQ(dialog.texts, (std::map<int, std::string>{{1, "A"}, {2, "b"}, {3, "C"}}));
}

TEST(ShownTexts, ARefreshReachesThePortInOneBatchOrNotAtAll) {
    RecordingDialog dialog;
    ShownTexts shown;
    shown.apply(dialog, textsOf({{1, "a"}, {2, "b"}, {3, "c"}}));
    shown.apply(dialog, textsOf({{1, "a"}, {2, "b"}, {3, "c"}}));
    shown.apply(dialog, textsOf({{1, "A"}, {2, "b"}, {3, "C"}}));
    EXPECT_EQ(dialog.batches, (std::vector<int>{3, 2}));
}

TEST(ShownTexts, ControlsBeyondItsCapacityAreSetEveryTime) {
    RecordingDialog dialog;
    ShownTexts shown;
    ViewTexts first, second;
    for (int k = 0; k < ViewTexts::kCapacity; ++k) {
        first.set(100 + k, "x");
        second.set(500 + k, "y");
    }
    shown.apply(dialog, first);
    shown.apply(dialog, second);
    EXPECT_EQ(dialog.takeSets().size(), 2u * ViewTexts::kCapacity);
    shown.apply(dialog, first);
    EXPECT_EQ(dialog.takeSets().size(), 0u);
    shown.apply(dialog, second);
    EXPECT_EQ(dialog.takeSets().size(), static_cast<std::size_t>(ViewTexts::kCapacity));
    EXPECT_EQ(dialog.texts[500], "y");
}

}  // namespace
