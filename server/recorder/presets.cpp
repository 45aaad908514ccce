// Recording presets: the debrief list, the preset file's text both ways, the Presets folder, and
// a preset put into or taken from a user's slot.
#include "recorder/presets.h"

#include <cstring>

#include "base/display_text.h"
#include "platform/files.h"
#include "platform/output_file.h"
#include "recorder/variable_catalogue.h"
#include "shell/slots/slot_table.h"
#include "wire/value_types.h"

namespace {

// Turns a preset into text and back, and moves presets between files in one folder and a user's
// slot. presetText and parsePreset are a pair: the type letters, the word order of a var line and
// the limits in readVar must change together, or written files stop reading. Variables are stored
// by catalogue name and looked up again on reading. Parsing fills a local Preset and hands it over
// only when the whole text reads, so a damaged file leaves the caller's preset alone. A slot keeps
// its list in two places, the recording request and the format array, joined by a common index.
constexpr const char* kHeader =
    "# KES recording preset: delay and measure count, then one variable a line: its catalogue\r\n"
    "# name, its type button (N B E F D C, S for System Time and Oriented position), fixed or\r\n"
    "# scientific, the digits after the point, simple or raw (see the operator's guide)\r\n";

constexpr int kMaxPresetName = 64;
// Far beyond a preset of 128 variables; a bigger file is not a preset.
constexpr std::size_t kMaxPresetBytes = 65536;
// A letter's index plus one is its type code: E is at index 2, so its code is 3. readVar and
// presetText both count on this order.
constexpr const char kTypeLetters[] = "NBEFDC";

// isSet is 1 so that presetText and presetOfSlot take these format values and not their defaults.
// Notation starts as fixed; readVar changes it afterwards for a scientific variable.
PresetVar presetVar(int id, int type, int precision, bool simple) {
    PresetVar v;
    v.id = static_cast<std::int16_t>(id);
    v.type = static_cast<std::uint8_t>(type);
    v.format.isSet = 1;
    v.format.precision = static_cast<std::int16_t>(precision);
    v.format.simpleRead = simple ? 1 : 0;
    v.format.normalNotation = 1;
    return v;
}

// The catalogue identifier of a name: a simulator row's name, "System Time", or Oriented
// Position in either of its spellings (the row's and the rebuilt list's); 0 for none.
int identifierOfName(const std::string& name) {
    // The separator row is left out so that its text cannot pass for a variable's name.
    for (int row = 0; row < VariableCatalogue::kRows; ++row) {
        const char* text = VariableCatalogue::rowText(row);
        if (row != VariableCatalogue::kSeparatorRow && name == text)
            return VariableCatalogue::identifierOfRow(row);
    }
    if (name == VariableCatalogue::nameOfIdentifier(kOrientedPositionId))
        return kOrientedPositionId;
    return 0;
}

// A run of blanks and tabs is one break and gives no empty word. So parsePreset may look at the
// first character of a word, and readVar joins a name with single spaces however the file spaced
// it.
std::vector<std::string> words(const std::string& line) {
    std::vector<std::string> out;
    std::size_t p = 0;
    while (p < line.size()) {
        while (p < line.size() && (line[p] == ' ' || line[p] == '\t')) ++p;
        const std::size_t start = p;
        while (p < line.size() && line[p] != ' ' && line[p] != '\t') ++p;
        if (p > start) out.push_back(line.substr(start, p - start));
    }
    return out;
}

// A whole number of digits only, from 0 to `most`.
bool readCount(const std::string& word, std::int32_t most, std::int32_t& value) {
    // Nine digits reach 999999999 at most, which fits in 32 bits. An empty word is refused here,
    // and a sign or a point below, instead of being read as 0.
    if (word.empty() || word.size() > 9) return false;
    for (char c : word)
        if (c < '0' || c > '9') return false;
    value = readNumber(word);
    return value <= most;
}

// "var" NAME... TYPE NOTATION PRECISION READING.
bool readVar(const std::vector<std::string>& w, PresetVar& v) {
    if (w.size() < 6) return false;
    const std::size_t n = w.size();
    std::string name = w[1];
    // The last four words are fixed fields, so what lies between "var" and them is the name. "var
    // System Time S fixed 6 raw" has n = 7: k = 2 adds "Time", k = 3 stops because 3 + 4 is not
    // below 7, and the type is w[3].
    for (std::size_t k = 2; k + 4 < n; ++k) name += " " + w[k];
    const int id = identifierOfName(name);
    if (id == 0) return false;
    const std::string& type = w[n - 4];
    int code = 0;
    // Negative identifiers are the special variables, which take only S; the others take one of
    // kTypeLetters.
    if (id < 0) {
        if (type != "S") return false;
        code = kSpecialTypeByte;
    } else {
        const char* at = type.size() == 1 ? std::strchr(kTypeLetters, type[0]) : nullptr;
        // strchr also finds the terminating zero, so without the second test a zero character in
        // the file would pass as a seventh letter.
        if (at == nullptr || *at == '\0') return false;
        code = static_cast<int>(at - kTypeLetters) + 1;
    }
    std::int32_t precision = 0;
    if (!readCount(w[n - 2], 15, precision)) return false;
    if (w[n - 3] != "fixed" && w[n - 3] != "scientific") return false;
    if (w[n - 1] != "simple" && w[n - 1] != "raw") return false;
    v = presetVar(id, code, precision, w[n - 1] == "simple");
    v.format.normalNotation = w[n - 3] == "fixed" ? 1 : 0;
    return true;
}

}  // namespace

Preset debriefPreset() {
    Preset p;
    p.delayMs = 1000;
    p.measureCount = 36000;  // ten hours at one a second: a lesson ends with Stop register
    p.vars = {
        presetVar(kSystemTimeId, kSpecialTypeByte, 6, false),
        presetVar(71, kValueN, 7, true),   // PLANE_LATITUDE, degrees
        presetVar(72, kValueN, 7, true),   // PLANE_LONGITUDE, degrees
        presetVar(73, kValueN, 1, true),   // PLANE_ALTITUDE, ft
        presetVar(61, kValueN, 1, false),  // AIRSPEED, kt
        presetVar(65, kValueN, 2, true),   // VERTICAL_SPEED, m/s
        presetVar(79, kValueN, 1, false),  // PLANE_BANK_DEGREES
        presetVar(77, kValueN, 1, false),  // PLANE_PITCH_DEGREES
        presetVar(86, kValueN, 1, false),  // PLANE_HEADING_DEGREES_TRUE
        presetVar(351, kValueN, 2, true),  // G_FORCE, g
    };
    return p;
}

// A variable whose identifier has no name, or whose type is neither special nor within kValueN to
// kValueC, is left out without a report, since no line could be written for it that reads back.
std::string presetText(const Preset& preset) {
    std::string text = kHeader;
    text += "delay " + formatNumber("%d", preset.delayMs) + "\r\n";
    text += "measure " + formatNumber("%d", preset.measureCount) + "\r\n";
    for (const PresetVar& v : preset.vars) {
        const char* name = VariableCatalogue::nameOfIdentifier(v.id);
        if (name == nullptr) continue;
        const bool special = isSpecialType(v.type);
        if (!special && (v.type < kValueN || v.type > kValueC)) continue;
        const int precision = v.format.isSet == 1 ? v.format.precision : 6;
        text += "var ";
        text += name;
        text += special ? " S " : std::string(" ") + kTypeLetters[v.type - 1] + " ";
        text += v.format.isSet == 1 && v.format.normalNotation != 1 ? "scientific " : "fixed ";
        // readVar accepts 0 to 15 digits, so a precision outside that range is written as 15: both
        // -1 and 20 become 15.
        text += formatNumber("%d", precision < 0 || precision > 15 ? 15 : precision);
        text += v.format.simpleRead == 1 ? " simple\r\n" : " raw\r\n";
    }
    return text;
}

bool parsePreset(const std::string& text, Preset& preset, std::string& error) {
    Preset read;
    bool haveDelay = false, haveMeasure = false;
    std::size_t start = 0;
    // The count takes in blank and comment lines, as continue still runs the increment, so an
    // error names the line's place in the whole file. A last line without a line end is read too.
    for (int number = 1; start < text.size(); ++number) {
        std::size_t end = text.find('\n', start);
        if (end == std::string::npos) end = text.size();
        std::string line = text.substr(start, end - start);
        start = end + 1;
        if (!line.empty() && line.back() == '\r') line.pop_back();
        const std::vector<std::string> w = words(line);
        if (w.empty() || w[0][0] == '#') continue;
        bool good = false;
        // A second delay or measure line, an unknown first word or a variable beyond kMaxListVars
        // matches no branch, so good stays false and the whole text is refused. A missing delay or
        // measure line is accepted and leaves the value a new Preset starts with.
        if (w[0] == "delay" && w.size() == 2 && !haveDelay) {
            good = readCount(w[1], INT32_MAX, read.delayMs);
            haveDelay = true;
        } else if (w[0] == "measure" && w.size() == 2 && !haveMeasure) {
            good = readCount(w[1], INT32_MAX, read.measureCount);
            haveMeasure = true;
        } else if (w[0] == "var" && static_cast<int>(read.vars.size()) < kMaxListVars) {
            PresetVar v;
            good = readVar(w, v);
            if (good) read.vars.push_back(v);
        }
        if (!good) {
            error = "line " + formatNumber("%d", number) + " does not read";
            return false;
        }
    }
    if (read.vars.empty()) {
        error = "it names no variable";
        return false;
    }
    preset = std::move(read);
    return true;
}

std::string presetsFolder(const std::string& serverDir) {
    return serverDir + files::pathSeparator() + kPresetsFolder;
}

// Joins the name as given; the save dialog puts it through isPresetName first.
std::string presetPath(const std::string& serverDir, const std::string& name) {
    return presetsFolder(serverDir) + files::pathSeparator() + name + kPresetExtension;
}

// Dots and path separators are refused, so an accepted name stays a single file name within the
// Presets folder.
bool isPresetName(const std::string& name) {
    if (name.empty() || name.size() > kMaxPresetName || name[0] == ' ') return false;
    for (char c : name) {
        const bool plain = (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') ||
                           (c >= '0' && c <= '9') || c == ' ' || c == '-' || c == '_';
        if (!plain) return false;
    }
    // Windows drops a name's trailing spaces, so "A " would overwrite "A".
    return name.back() != ' ';
}

bool readPresetFile(const std::string& path, Preset& preset, std::string& error) {
    std::string text;
    if (files::readWholeFile(path, kMaxPresetBytes, text) != files::FileRead::Read) {
        error = "Cannot read the preset " + path;
        return false;
    }
    std::string why;
    if (!parsePreset(text, preset, why)) {
        error = "The preset " + path + " is damaged: " + why;
        return false;
    }
    return true;
}

// False means that the file could not be created or that fewer bytes than the text were written.
// In the second case the partial file is left for the caller, and the save dialog removes it.
bool writePresetFile(const std::string& path, const Preset& preset) {
    auto file = createOutputFile(path.c_str());
    if (!file) return false;
    const std::string text = presetText(preset);
    return file->write(text.data(), text.size()) == text.size();
}

void writeDebriefPresetIfMissing(const std::string& serverDir) {
    files::createDirectory(presetsFolder(serverDir));
    const std::string path = presetPath(serverDir, kDebriefPresetName);
    std::string text;
    // Any result but CannotOpen means that a file is there, so one the user has changed, or one
    // that does not parse, is kept as it is.
    if (files::readWholeFile(path, kMaxPresetBytes, text) != files::FileRead::CannotOpen) return;
    writePresetFile(path, debriefPreset());
}

Preset presetOfSlot(const UserSlot& s) {
    Preset p;
    const RecordingRequest& r = s.recordingRequest;
    p.delayMs = r.delayMs();
    p.measureCount = r.measureCount();
    for (int k = 0; k < s.recordVarCount && k < kMaxListVars; ++k) {
        PresetVar v;
        v.id = r.varId(k);
        v.type = r.varType(k);
        v.format = s.recordFormats[k];
        // Gives fixed notation, six digits and raw reading. Only the format of this temporary
        // variable is used, so its zero identifier and type do not matter.
        if (v.format.isSet != 1) v.format = presetVar(0, 0, 6, false).format;  // the defaults
        p.vars.push_back(v);
    }
    return p;
}

void applyPreset(const Preset& preset, UserSlot& s) {
    RecordingRequest& r = s.recordingRequest;
    const int count = static_cast<int>(preset.vars.size()) < kMaxListVars
                          ? static_cast<int>(preset.vars.size())
                          : kMaxListVars;
    // Runs over the whole table, not just the new list: with 3 variables, entries 3 and up get
    // identifier 0 and type 0, so nothing of a longer earlier list stays in the request. Their
    // formats are left, but presetOfSlot stops at recordVarCount and does not read them.
    for (int k = 0; k < kMaxListVars; ++k) {
        if (k < count) {
            r.setVar(k, preset.vars[k].id, preset.vars[k].type);
            s.recordFormats[k] = preset.vars[k].format;
        } else {
            r.setVar(k, 0, 0);
        }
    }
    s.recordVarCount = count;
    r.setDelayMs(preset.delayMs);
    r.setMeasureCount(preset.measureCount);
    r.setMode(0);
}

void presetChoiceStart(const std::string& serverDir, char* path, int size) {
    const std::string start =
        presetsFolder(serverDir) + files::pathSeparator() + "*" + kPresetExtension;
    // One place is kept for the ending zero, which string::copy does not add: with a size of 10,
    // at most nine characters are copied. A longer start is cut off without a report.
    const std::size_t n = start.size() < static_cast<std::size_t>(size)
                              ? start.size()
                              : static_cast<std::size_t>(size - 1);
    start.copy(path, n);
    path[n] = '\0';
}
