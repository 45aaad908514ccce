// The Alert limits dialog: five edit fields, OK and Cancel.
#include "alerts/alert_limits_dialog.h"

#include <cmath>
#include <string>

#include "alerts/alert_limits.h"
#include "alerts/alerts.h"
#include "base/real_reader.h"
#include "base/real_writer.h"
#include "platform/files.h"
#include "resource.h"
#include "shell/slots/server_state.h"

namespace {

// Fills a modal dialog with the alert limits in force and, on OK, checks, applies and saves what
// was typed. One table ties each edit control to a member of AlertLimits and to the message shown
// when its text is refused, so filling, reading and checking are loops over the same rows. OK
// works on a copy of the limits: the fields are read into it, then checked against each other, and
// only a copy that passes whole goes to setAlertLimits and on to saveAlertLimits. The shared
// limits are untouched until then, so Cancel has nothing to undo.
struct LimitField {
    int control;
    double AlertLimits::*value;
    const char* problem;  // shown when the field is not a number within its range
};

// Each constant is the index of its row in kFields and of its flag in read[], and picks the case
// in withinRange, so the three must stay in step. The row order is also the order in which
// problems are reported.
constexpr int kBank = 0, kGLow = 1, kGHigh = 2, kSink = 3, kSinkHeight = 4, kOnset = 5, kClear = 6,
              kBankMargin = 7, kGMargin = 8, kSinkMargin = 9, kFieldCount = 10;
constexpr LimitField kFields[kFieldCount] = {
    {IDC_AL_BANK, &AlertLimits::bankDeg, "Bank must be a number above 0 and at most 180 (degrees)"},
    {IDC_AL_G_LOW, &AlertLimits::gMin, "G low must be a number below G high"},
    {IDC_AL_G_HIGH, &AlertLimits::gMax, "G high must be a number above G low"},
    {IDC_AL_SINK, &AlertLimits::sinkFtMin, "Sink rate must be a number above 0 (ft/min)"},
    {IDC_AL_SINK_HEIGHT, &AlertLimits::sinkBelowFt,
     "Sink height must be a number of 0 or more (ft)"},
    {IDC_AL_ONSET, &AlertLimits::onsetS, "Onset must be a number of 0 to 60 (s)"},
    {IDC_AL_CLEAR, &AlertLimits::clearS, "Clear must be a number of 0 to 60 (s)"},
    {IDC_AL_BANK_MARGIN, &AlertLimits::bankMarginDeg,
     "Bank margin must be a number of 0 or more, below Bank (degrees)"},
    {IDC_AL_G_MARGIN, &AlertLimits::gMargin,
     "G margin must be a number of 0 or more, below half the span from G low to G high"},
    {IDC_AL_SINK_MARGIN, &AlertLimits::sinkMarginFtMin,
     "Sink margin must be a number of 0 or more, below Sink rate (ft/min)"},
};

constexpr const char* kNotWritten =
    "Alerts.txt could not be written: the new limits are in force until the server stops, and "
    "the file keeps the ones before";

std::string shown(double v) {
    // The string is built from the length returned, so the buffer needs no closing NUL.
    char text[kShortestRealRoom];
    return std::string(text, writeShortestReal(text, v));
}

// A number, blanks around it allowed, as the limits file reads it.
bool readNumber(const std::string& text, double& v) {
    const std::size_t read = readRealPrefix(text.c_str(), v);
    // An infinity has to be refused here: it would pass a check such as sinkFtMin > 0.
    if (read == 0 || !std::isfinite(v)) return false;
    const char* end = text.c_str() + read;
    // The whole text must be used up: "45 " is taken, "45x" is refused although it starts with a
    // number.
    for (; *end != 0; ++end)
        if (*end != ' ' && *end != '\t') return false;
    return true;
}

// Field k's range, the others as read (a G limit that is not a number sets no bound).
bool withinRange(int k, const AlertLimits& l, const bool (&read)[kFieldCount]) {
    switch (k) {
        case kBank:
            return l.bankDeg > 0 && l.bankDeg <= 180;
        case kGLow:
            // When G high is not a number, G low passes here, so that the message names the field
            // that is really wrong.
            return !read[kGHigh] || l.gMin < l.gMax;
        case kGHigh:
            return !read[kGLow] || l.gMax > l.gMin;
        case kSink:
            return l.sinkFtMin > 0;
        case kSinkHeight:
            return l.sinkBelowFt >= 0;
        case kOnset:
            return l.onsetS >= 0 && l.onsetS <= kMaxPersistenceS;
        case kClear:
            return l.clearS >= 0 && l.clearS <= kMaxPersistenceS;
        case kBankMargin:
            // The rows are checked in order, so bankDeg has passed by now. A margin as large as
            // the limit would let the alert end only at a bank of exactly 0.
            return l.bankMarginDeg >= 0 && l.bankMarginDeg < l.bankDeg;
        case kGMargin:
            // The margin is taken off both ends: -1 to 4 with a margin of 0.5 leaves -0.5 to 3.5
            // for the alert to end in. A margin of 2.5 would leave no span at all.
            return l.gMargin >= 0 && 2 * l.gMargin < l.gMax - l.gMin;
        case kSinkMargin:
            return l.sinkMarginFtMin >= 0 && l.sinkMarginFtMin < l.sinkFtMin;
    }
    return false;
}

class AlertLimitsDialog : public DialogLogic {
  public:
    // Only a reference is kept, so the state must outlive the dialog.
    explicit AlertLimitsDialog(ServerState& state) : state_(state) {}

    void onInit(DialogPort& port) override {
        // The GUI thread's own copy: it alone writes it.
        const AlertLimits& limits = state_.alerts.setLimits;
        for (const LimitField& f : kFields) port.setText(f.control, shown(limits.*f.value));
    }

    bool onCommand(DialogPort& port, int commandId, int) override {
        if (commandId == kCancelCommandId) {
            port.close();
            return true;
        }
        if (commandId != kOkCommandId) return false;
        // What the dialog does not show (watch-every-user) stays as it is.
        AlertLimits limits = state_.alerts.setLimits;
        bool read[kFieldCount];
        // Reading is a pass of its own because a check may need a later row: G low is compared
        // with G high. A field that fails is marked in read[], and the copy is then not used.
        for (int k = 0; k < kFieldCount; ++k)
            read[k] = readNumber(port.getText(kFields[k].control), limits.*kFields[k].value);
        for (int k = 0; k < kFieldCount; ++k) {
            if (!read[k] || !withinRange(k, limits, read)) {
                port.messageBox(kFields[k].problem, "Error", MessageIcon::Error);
                // The command counts as handled but the dialog stays open, with one problem told
                // at a time.
                return true;
            }
        }
        // Applied before saving, so a failed write costs only the file: the message is shown, the
        // dialog closes and the new limits stay in force.
        setAlertLimits(state_.alerts, limits);
        const std::string path = state_.serverDir + files::pathSeparator() + kAlertLimitsFile;
        if (!saveAlertLimits(path, limits))
            port.messageBox(kNotWritten, "Error", MessageIcon::Error);
        port.close();
        return true;
    }

  private:
    ServerState& state_;
};

}  // namespace

void openAlertLimitsDialog(DialogOwner& owner, ServerState& state) {
    owner.runModalDialog(IDD_ALERT_LIMITS, new AlertLimitsDialog(state));
}
