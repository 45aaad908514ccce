// Recording presets: a recorder list (catalogue names, value types, formats), its delay and its
// measure count, kept as a text file in the Presets folder beside Vslot.dat, read, written and
// put into a user's slot.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "dialog/window_messages.h"
#include "shell/slots/var_format.h"

struct UserSlot;

// The folder of the presets, and the preset the server writes there on its first start.
inline constexpr const char* kPresetsFolder = "Presets";
inline constexpr const char* kPresetExtension = ".txt";
inline constexpr const char* kDebriefPresetName = "Debrief";

struct PresetVar {
    std::int16_t id = 0;    // catalogue identifier: row + 1, -1 System Time, -2 Oriented Position
    std::uint8_t type = 0;  // value-type code, 255 for the special variables
    VarFormat format;       // isSet 1: a preset always says how a value is written
};

struct Preset {
    std::int32_t delayMs = 1000;
    std::int32_t measureCount = 0;
    std::vector<PresetVar> vars;  // at most kMaxListVars
};

// The debrief list: System Time, position, altitude, airspeed, vertical speed, attitude, heading
// and G, each in readable units.
Preset debriefPreset();

// The preset as its file holds it.
std::string presetText(const Preset& preset);
// Reads a preset file's text; false with `error` naming the first line that does not read (the
// preset is then left as it was).
bool parsePreset(const std::string& text, Preset& preset, std::string& error);

// serverDir/Presets and the path of the preset `name` in it.
std::string presetsFolder(const std::string& serverDir);
std::string presetPath(const std::string& serverDir, const std::string& name);
// Whether `name` can name a preset file: 1 to 64 letters, digits, spaces, '-' and '_', not
// starting with a space.
bool isPresetName(const std::string& name);

// Reads the preset at `path`; false with the operator's message in `error`.
bool readPresetFile(const std::string& path, Preset& preset, std::string& error);
// Writes the preset at `path` (created or emptied); false when it could not be written whole.
bool writePresetFile(const std::string& path, const Preset& preset);
// On start-up: makes the Presets folder and writes the debrief preset into it when it has none.
// Says nothing: a folder that cannot be written only leaves the preset out.
void writeDebriefPresetIfMissing(const std::string& serverDir);

// The slot's recorder list, formats, delay and measure count as a preset.
Preset presetOfSlot(const UserSlot& slot);
// Puts the preset into the slot's recorder list, formats, delay and measure count (Fix number
// mode). Not while the slot records: the connection thread decodes its samples with that list.
void applyPreset(const Preset& preset, UserSlot& slot);

// The open-file dialog's buffer for choosing a preset, and its start: the Presets folder with
// "*.txt", so that the dialog opens there on the presets.
constexpr int kPresetPathChars = 2048;
void presetChoiceStart(const std::string& serverDir, char* path, int size);

// The preset the operator picks in `port`'s open-file dialog on the Presets folder (a port with
// openFileDialog and messageBox: the Flight recorder's or the Board's), read into `preset`.
// False on "Cancel", and on a file that does not read, which is said in an error box.
template <class Port>
bool choosePreset(Port& port, const std::string& serverDir, Preset& preset) {
    char path[kPresetPathChars];
    presetChoiceStart(serverDir, path, sizeof path);
    const std::string before = path;
    port.openFileDialog(path, sizeof path);
    if (before == path) return false;  // "Cancel"
    std::string error;
    if (readPresetFile(path, preset, error)) return true;
    port.messageBox(error.c_str(), "Error", MessageIcon::Error);
    return false;
}
