// The Navigation, GPS, Radio and Electrics views through the fake dialog port: opened once from
// the User Manager, registered while open, refreshed from their own user's snapshot, and every way
// out.
#include "views/instrument_views.h"

#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "fake_dialog.h"
#include "fake_gui.h"
#include "net/hub/user_manager_dialog.h"
#include "resource.h"
#include "shell/slots/server_state.h"
#include "view_test_support.h"
#include "views/navigation_format.h"

namespace {

// What tells the views apart, and one field of each with the text it shows.
struct Kind {
    const char* name;
    int button, resourceId;
    WindowEntry entry;
    std::atomic<std::int32_t> ViewFlags::*pollFlag;
    std::atomic<WindowHandle> DialogHandles::*handle;
    unsigned char* (*area)(SnapshotAreas&);
    int bodySize;
    void (*fill)(unsigned char* body);
    int controlId;
    const char* shown;
    int textCount;  // texts of the sample body
};

const Kind kKinds[] = {
    {"Navigation", IDC_UM_NAVIGATION, IDD_NAVIGATION, kNavigationViewEntry,
     &ViewFlags::navigationViewOpen, &DialogHandles::navigationView,
     [](SnapshotAreas& a) { return a.navSnapshot; }, kNavBodySize,
     [](unsigned char* b) { le::putF64(b + 8, 10001750.0); }, IDC_NAV_LATITUDE, "90.000\xB0",
     kNavTextCount},
    {"GPS", IDC_UM_GPS, IDD_GPS, kGpsViewEntry, &ViewFlags::gpsViewOpen, &DialogHandles::gpsView,
     [](SnapshotAreas& a) { return a.gpsSnapshot; }, kGpsBodySize,
     [](unsigned char* b) { le::putF64(b + 40, 10.0); }, IDC_GPS_GROUND_SPEED, "19.4 Kts", 22},
    {"Radio", IDC_UM_RADIO, IDD_RADIO, kRadioViewEntry, &ViewFlags::radioViewOpen,
     &DialogHandles::radioView, [](SnapshotAreas& a) { return a.radioSnapshot; }, kRadioBodySize,
     [](unsigned char* b) { le::putI32(b + 0, 0x2345); }, IDC_RADIO_COM1_FREQ, "123.45 Mhz",
     // No station received: the NAV blocks' seven emptied texts each, no identifiers, no ADF.
     24 + 2 * 7},
    {"Electrics", IDC_UM_ELECTRICS, IDD_ELECTRICS, kElectricsViewEntry,
     &ViewFlags::electricsViewOpen, &DialogHandles::electricsView,
     [](SnapshotAreas& a) { return a.elecSnapshot; }, kElecBodySize,
     [](unsigned char* b) { le::putF64(b + 8, 24.5); }, IDC_ELEC_BATTERY_VOLT, "24.50 V", 34},
};

class InstrumentViewTest : public ::testing::TestWithParam<Kind> {
  protected:
    void SetUp() override {
        ASSERT_TRUE(state.slots.create(4));
        state.gui = &gui;
        for (int i : {1, 2}) {
            ASSERT_TRUE(allocateSlot(state.slots, i, 500 + i));
            state.slots.slot(i).admitted = kOn;
        }
        state.slots.selectedSlot = 2;
        openUserManager(mainWindow, state, 2, state.slots.slot(2).serial);
        panel = std::make_unique<FakeDialog>(*mainWindow.back().logic, 0x2000);
    }

    // Presses the kind's button and runs the view it opened.
    std::unique_ptr<FakeDialog> open(const Kind& k) {
        EXPECT_TRUE(panel->command(k.button));
        const FakeOpened& opened = panel->opened.back();
        EXPECT_EQ(opened.resourceId, k.resourceId);
        return std::make_unique<FakeDialog>(*opened.logic, opened.handle);
    }

    std::int32_t flag(const Kind& k) { return (state.views.*k.pollFlag).load(); }
    WindowHandle handle(const Kind& k) { return (state.dialogs.*k.handle).load(); }
    WindowHandle entry(const Kind& k, int slot = 2) {
        return state.slots.slot(slot).windows[k.entry].load();
    }

    void expectCleared(const Kind& k) {
        EXPECT_EQ(flag(k), 0);
        EXPECT_EQ(handle(k), 0u);
        if (state.slots.isAllocated(2)) {
            EXPECT_EQ(entry(k), 0u);
        }
    }

    ServerState state;
    FakeGui gui{state};
    FakeOwner mainWindow{0x1fff};
    std::unique_ptr<FakeDialog> panel;
};

TEST_P(InstrumentViewTest, TheButtonOpensOneViewThatRegistersItselfAndRaisesItsFlag) {
    const Kind& k = GetParam();
    EXPECT_EQ(flag(k), 0);
    auto view = open(k);
    EXPECT_TRUE(panel->command(k.button));  // a second press while it is open does nothing
    ASSERT_EQ(panel->opened.size(), 1u);
    EXPECT_EQ(handle(k), view->handle());
    EXPECT_EQ(entry(k), view->handle());  // also its viewHandle
    EXPECT_EQ(entry(k, 1), 0u);
    EXPECT_EQ(flag(k), 1);
    EXPECT_TRUE(view->texts.empty());  // the template's texts until the first snapshot
}

TEST_P(InstrumentViewTest, ASnapshotSetsTheControlsFromItsOwnUsersArea) {
    const Kind& k = GetParam();
    auto view = open(k);
    k.fill(k.area(state.slots.slot(2).snapshots));
    std::memset(k.area(state.slots.slot(1).snapshots), 0x55, k.bodySize);  // another user's

    EXPECT_FALSE(view->slotNotify(0, 0));
    EXPECT_TRUE(view->texts.empty());
    EXPECT_TRUE(view->snapshotReady());
    EXPECT_EQ(view->texts[k.controlId], k.shown);
    EXPECT_EQ(view->texts.size(), static_cast<std::size_t>(k.textCount));
}

TEST_P(InstrumentViewTest, CloseAndTheOwnersDestroyBothDoTheClearings) {
    const Kind& k = GetParam();
    auto view = open(k);
    for (int id : {1, IDC_GPS_TAKE_FLIGHT_PLAN})
        EXPECT_FALSE(view->command(id)) << id;  // no action; the view stays
    EXPECT_FALSE(view->closed);
    EXPECT_EQ(flag(k), 1);
    EXPECT_TRUE(view->command(kCloseCommandId));
    EXPECT_TRUE(view->closed);
    expectCleared(k);

    // Open again; the User Manager goes and takes the view with it.
    auto again = open(k);
    EXPECT_EQ(panel->opened.size(), 2u);
    EXPECT_EQ(flag(k), 1);
    again->close();
    expectCleared(k);
}

TEST_P(InstrumentViewTest, AReleaseClosesTheViewAndAViewForAGoneUserClosesAtOnce) {
    const Kind& k = GetParam();
    auto view = open(k);
    FakeDialog* v = view.get();
    gui.addWindow(view->handle(), [v] { v->command(kCloseCommandId); });
    releaseSlot(state.slots, gui, 2, ReleaseWay::Delete);
    EXPECT_TRUE(view->closed);
    expectCleared(k);

    auto late = open(k);  // the panel's button after its user went
    EXPECT_TRUE(late->closed);
    expectCleared(k);
}

INSTANTIATE_TEST_SUITE_P(Views, InstrumentViewTest, ::testing::ValuesIn(kKinds),
                         [](const auto& info) { return std::string(info.param.name); });

// A server core with one admitted user, in slot 0 and selected.
struct OneUser {
    OneUser() {
        EXPECT_TRUE(state.slots.create(1));
        state.gui = &gui;
        EXPECT_TRUE(allocateSlot(state.slots, 0, 500));
        state.slots.slot(0).admitted = kOn;
        state.slots.selectedSlot = 0;
    }
    ServerState state;
    FakeGui gui{state};
};

TEST(InstrumentViews, ClosingOneLeavesTheOthersOpenAndPolled) {
    OneUser user;
    ServerState& state = user.state;
    FakeOwner mainWindow{0x1fff};
    openUserManager(mainWindow, state, 0, state.slots.slot(0).serial);
    FakeDialog panel(*mainWindow.back().logic, 0x2000);
    std::vector<std::unique_ptr<FakeDialog>> views;
    for (int button : {IDC_UM_GPS, IDC_UM_RADIO, IDC_UM_ELECTRICS, IDC_UM_NAVIGATION}) {
        panel.command(button);
        views.push_back(
            std::make_unique<FakeDialog>(*panel.opened.back().logic, panel.opened.back().handle));
    }
    const ViewFlags& f = state.views;
    EXPECT_EQ(f.gpsViewOpen + f.radioViewOpen + f.electricsViewOpen + f.navigationViewOpen, 4);

    views[3]->command(kCloseCommandId);  // the Navigation view
    EXPECT_EQ(f.navigationViewOpen, kOff);
    EXPECT_EQ(f.gpsViewOpen + f.radioViewOpen + f.electricsViewOpen, 3);
    views[2]->command(kCloseCommandId);  // the Electrics view
    EXPECT_EQ(f.electricsViewOpen, kOff);
    EXPECT_EQ(f.gpsViewOpen + f.radioViewOpen, 2);
    EXPECT_EQ(state.slots.slot(0).windows[kGpsViewEntry], views[0]->handle());
    EXPECT_EQ(state.slots.slot(0).windows[kRadioViewEntry], views[1]->handle());
}

// The Radio view keeps what it showed where a refresh has nothing to say.
TEST(RadioView, TextsOfAStationNoLongerReceivedStayAsTheyWere) {
    OneUser user;
    ServerState& state = user.state;
    FakeOwner panel{0x2000};
    openInstrumentView(panel, state, SnapshotKind::Radio);
    FakeDialog view(*panel.back().logic, panel.back().handle);
    unsigned char* area = state.slots.slot(0).snapshots.radioSnapshot;

    SnapshotBody<kRadioBodySize> b;
    b.real(176, 100.0);  // NAV1 received
    b.text(16, "KES");
    b.int32(36, 0x01);
    b.real(136, 12.7);
    b.int32(152, 3);
    b.real(88, 5.0);
    b.real(192, 50.0);  // an NDB received
    b.text(44, "KS");
    b.int32(72, 16384);
    b.int32(288, 1);
    std::memcpy(area, b.bytes, kRadioBodySize);
    view.snapshotReady();
    EXPECT_EQ(view.texts[IDC_RADIO_NAV1_ID], "KES");
    EXPECT_EQ(view.texts[IDC_RADIO_NAV1_TYPE], "VOR DME ");
    EXPECT_EQ(view.texts[IDC_RADIO_ADF_TYPE], "NDB");

    // Both stations lost, with other values in their fields.
    b.real(176, 0.0);
    b.text(16, "XYZ");
    b.real(136, 25.4);
    b.int32(152, 9);
    b.real(192, 0.0);
    b.text(44, "NEW");
    b.int32(72, 0);
    b.int32(288, 0);
    std::memcpy(area, b.bytes, kRadioBodySize);
    view.snapshotReady();
    EXPECT_EQ(view.texts[IDC_RADIO_NAV1_NEEDLE], "1.000\xB0");
    EXPECT_EQ(view.texts[IDC_RADIO_NAV1_MAG_VAR], "  3\xB0");
    EXPECT_EQ(view.texts[IDC_RADIO_NAV1_ID], "KES");
    EXPECT_EQ(view.texts[IDC_RADIO_NAV1_DISTANCE], "");
    EXPECT_EQ(view.texts[IDC_RADIO_NAV1_TYPE], "");
    EXPECT_EQ(view.texts[IDC_RADIO_NAV1_SIGNAL], "  0.0");
    EXPECT_EQ(view.texts[IDC_RADIO_ADF_ID], "KS");
    EXPECT_EQ(view.texts[IDC_RADIO_ADF_RADIAL], "90.0\xB0");
    EXPECT_EQ(view.texts[IDC_RADIO_ADF_MORSE], "ON");
    EXPECT_EQ(view.texts[IDC_RADIO_ADF_TYPE], "NDB");

    // NAV1 back, but with no identifier: the last one stays.
    b.real(176, 100.0);
    b.bytes[16] = 0;
    std::memcpy(area, b.bytes, kRadioBodySize);
    view.snapshotReady();
    EXPECT_EQ(view.texts[IDC_RADIO_NAV1_ID], "KES");
    EXPECT_EQ(view.texts[IDC_RADIO_NAV1_NEEDLE], "2.000\xB0");
    EXPECT_EQ(view.texts[IDC_RADIO_NAV1_MAG_VAR], "  9\xB0");
}

}  // namespace
