// The Graph window's logic: the log read and followed, the operator's ticks, zooms and cursor,
// Export, and each frame built as shapes for the host to draw.
#include "graph/graph_view.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <limits>
#include <new>

#include "base/time_index.h"
#include "dialog/dialog_port.h"
#include "graph/graph_export.h"
#include "graph/graph_scale.h"
#include "platform/files.h"
#include "recorder/column_file.h"
#include "recorder/log_reader.h"
#include "resource.h"
#include "shell/slots/server_state.h"

namespace {

constexpr std::size_t kMaxColumnFile = 1u << 20;
constexpr int kMargin = 8;
constexpr int kLegendLinePx = 16;
constexpr int kTimeLabelsPx = 22;
constexpr int kTimeLabelGapPx = 90;
constexpr int kTimeLabelHalfPx = 28;  // half of "00:00:00.00"
constexpr double kInf = std::numeric_limits<double>::infinity();
constexpr int kListRowTurns = 10;
// The largest time index and alerts log read for the marks: a day of a recording's entries, and
// a school's alerts for years (a bigger log gives no alert marks).
constexpr std::size_t kMaxAlertsLog = 4u << 20;
constexpr int kMarkHeightPx = 10;  // an alert's or a crossing's mark above the time axis
constexpr std::size_t kTrackSamples = 20000;
constexpr int kCrossingMarkPx = 10;  // a crossing's mark up from the time axis

const char* const kTooManyTicks = "At most four columns can be ticked";
const char* const kIsTransitionLog = " is a transition log; the Graph shows flight logs";
const char* const kReading = "Reading\x85";  // the ellipsis of the Windows ANSI code page

std::string baseName(const std::string& path) {
    const std::size_t slash = path.find_last_of("/\\");
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

void addText(GraphPicture& p, int x, int y, GraphInk ink, bool centred, const char* text) {
    GraphText t;
    t.at = {x, y};
    t.ink = ink;
    t.centred = centred;
    // A longer text is cut to the array's size less one and still ends in a NUL.
    std::snprintf(t.text, sizeof t.text, "%s", text);
    p.texts.push_back(t);
}

void addLine(GraphPicture& p, GraphPoint a, GraphPoint b, GraphInk ink, int width = 1) {
    // The line's first index has to be taken before its two points are pushed.
    p.lines.push_back({static_cast<int>(p.points.size()), 2, ink, width});
    p.points.push_back(a);
    p.points.push_back(b);
}

bool endsWith(const std::string& s, const char* tail) {
    const std::size_t n = std::strlen(tail);
    if (s.size() < n) return false;
    // Only s is lowered, so tail must be given in lower case. The cast matters because tolower is
    // undefined for negative char values.
    for (std::size_t k = 0; k < n; ++k)
        if (std::tolower(static_cast<unsigned char>(s[s.size() - n + k])) != tail[k]) return false;
    return true;
}

}  // namespace

// The plot's four edges are pixels that belong to it, hence the -1 at the right and bottom. Four
// legend lines put plotTop at 8 + 64 + 4 = 76.
GraphLayout graphLayout(int width, int height, int panel, int legendLines, bool track) {
    GraphLayout l;
    l.width = width;
    l.height = height;
    l.panel = panel;
    l.plotLeft = panel + kMargin;
    l.plotTop = kMargin + kLegendLinePx * legendLines + 4;
    l.plotBottom = height - kTimeLabelsPx - 1;
    l.plotRight = width - kMargin - 1;
    l.track = track;
    if (track) {
        const int room = width - l.plotLeft - kMargin;
        // The pane is a square of two fifths of the room beside the panel, or less in a low
        // window. With width 1000, panel 200 and height 600 the room is 784, the size 313,
        // trackLeft 679 and plotRight 670.
        l.trackSize = std::max(0, std::min(height - 2 * kMargin, room * 2 / 5));
        l.trackLeft = width - kMargin - l.trackSize;
        l.trackTop = kMargin;
        l.plotRight = l.trackLeft - kMargin - 1;
    }
    // However small the window, the plot keeps a width and a height of at least 1, so that later
    // divisions and column counts hold.
    l.plotRight = std::max(l.plotRight, l.plotLeft + 1);
    l.plotBottom = std::max(l.plotBottom, l.plotTop + 1);
    return l;
}

GraphView::GraphView(ServerState& state) : state_(state) {}

GraphView::~GraphView() {
    onDestroy();
}

void GraphView::onDestroy() {
    abandonGraphTask(reading_);
    reading_ = nullptr;
    abandonGraphTask(exporting_);
    exporting_ = nullptr;
}

void GraphView::onInit(GraphPort& port, int width, int height) {
    width_ = width;
    height_ = height;
    panel_ = port.panelWidth();
    DialogPort& c = port.controls();
    c.setEnabled(IDC_GRAPH_ZOOM_OUT, false);
    c.setEnabled(IDC_GRAPH_EXPORT, false);
    port.startTimer(kGraphFollowMs);
    listLogs(port);
    showStatus(port);
}

// The selected user's logs are listed, and the first of them read, by a worker.
void GraphView::listLogs(GraphPort& port) {
    std::string dir, base, callsign;
    const int row = port.usersListSelection();
    userSlot_ = -1;
    if (row >= 0) {
        SlotTable& table = state_.slots;
        // Under the record lock no release can free the record being read.
        SpinGuard guard(table.recordLock);
        for (int i = 0; i < table.slotCount; ++i) {
            if (!table.isAllocated(i)) continue;
            const UserSlot& s = table.slot(i);
            if (s.listRow.load() != row) continue;
            dir = s.userDir;
            base = s.userDirBase;
            callsign.assign(s.callsign, strnlen(s.callsign, sizeof s.callsign));
            userSlot_ = i;
            userSerial_ = s.serial;
            break;
        }
    }
    callsign_ = callsign;
    userGone_ = false;
    DialogPort& c = port.controls();
    c.setText(IDC_GRAPH_USER, callsign.empty() ? "No user selected" : "Logs of " + callsign);
    logs_.clear();
    c.listReset(IDC_GRAPH_LOGS);
    if (dir.empty()) return;
    // Every folder of the call-sign: a user who came back after a quit records into a numbered one.
    auto* task = new GraphRead;
    task->userDirs = callsignFolders(base);
    if (task->userDirs.empty()) task->userDirs.push_back(dir);
    task->openNewest = true;
    keep_.clear();
    startReading(port, task);
}

void GraphView::showLogs(GraphPort& port) {
    DialogPort& c = port.controls();
    c.listReset(IDC_GRAPH_LOGS);
    const bool folders = logsOfSeveralFolders(logs_);
    for (const UserLog& log : logs_) c.listAdd(IDC_GRAPH_LOGS, userLogRow(log, folders));
}

// Ticks, zooms and note belong to the log before and are dropped here, because reload() by itself
// carries ticks over by name and leaves the zooms alone.
void GraphView::openLog(GraphPort& port, const std::string& path) {
    path_ = path;
    name_ = baseName(path);
    ticks_.clear();
    zooms_.clear();
    cursorX_ = -1;
    note_.clear();
    reload(port);
}

void GraphView::reload(GraphPort& port) {
    keep_.clear();
    for (const Tick& t : ticks_)
        keep_.push_back(log_.fields()[static_cast<std::size_t>(t.field)].name);
    auto* task = new GraphRead;
    task->path = path_;
    startReading(port, task);
}

void GraphView::startReading(GraphPort& port, GraphRead* task) {
    // A read under way is of a log no longer wanted.
    abandonGraphTask(reading_);
    reading_ = task;
    // The log is the worker's until it is read: the window shows none meanwhile.
    log_.reset(nullptr);
    trackStep_ = 0;  // the Track pane's positions taken again
    fillColumns(port, {});
    DialogPort& c = port.controls();
    c.setEnabled(IDC_GRAPH_EXPORT, false);
    c.setEnabled(IDC_GRAPH_ZOOM_OUT, !zooms_.empty());
    dirty_ = true;
    showStatus(port);
    showReading(port);
    port.redraw();
    port.startTimer(kGraphPollMs);
    if (!startGraphTask(task)) takeReading(port);  // read here: no thread could be had
}

// The worker's read is done: its log becomes the window's.
void GraphView::takeReading(GraphPort& port) {
    GraphRead* task = reading_;
    reading_ = nullptr;
    if (exporting_ == nullptr) port.startTimer(kGraphFollowMs);
    DialogPort& c = port.controls();
    if (!task->userDirs.empty()) {
        logs_ = std::move(task->logs);
        showLogs(port);
        if (task->openNewest && !task->path.empty()) {
            path_ = task->path;
            name_ = baseName(path_);
        }
    }
    using Outcome = GraphRead::Outcome;
    const Outcome outcome = task->outcome;
    if (outcome == Outcome::Read) {
        log_ = std::move(task->log);
        marks_ = std::move(task->marks);
        haveColumns_ = task->haveColumns;
        columnText_ = std::move(task->columnText);
        indexText_ = std::move(task->indexText);
        fillColumns(port, keep_);
    } else {
        log_.reset(nullptr);
        fillColumns(port, {});
    }
    delete task;
    keep_.clear();
    if (outcome == Outcome::NoMemory) {
        noMemory(port);
    } else if (outcome != Outcome::Read) {
        const std::string text =
            outcome == Outcome::Transition ? name_ + kIsTransitionLog : "Cannot read " + path_;
        path_.clear();
        c.messageBox(text.c_str(), "Error", MessageIcon::Error);
    }
    // The zones and crossings beside the log: small files, read once the log is whole.
    if (path_.empty() || outcome != Outcome::Read)
        zones_ = LogZones();
    else
        readZonesBeside(path_, log_, zones_);
    readMarks();
    c.setEnabled(IDC_GRAPH_EXPORT, !path_.empty() && exporting_ == nullptr);
    c.setEnabled(IDC_GRAPH_ZOOM_OUT, !zooms_.empty());
    dirty_ = true;
    showStatus(port);
    showReading(port);
    port.redraw();
}

// A log too large for memory: said once, and the log is closed, so that no timer turn tries it
// again.
void GraphView::noMemory(GraphPort& port) {
    const std::string text = "Not enough memory to read " + (name_.empty() ? "the logs" : name_);
    path_.clear();
    log_.reset(nullptr);
    fillColumns(port, {});
    port.controls().setEnabled(IDC_GRAPH_EXPORT, false);
    port.controls().messageBox(text.c_str(), "Error", MessageIcon::Error);
}

namespace {

// The fields of an alerts.log line: its UTC, call-sign, alert, and whether it is a start.
bool readAlertLine(std::string_view line, std::int64_t& utcMs, std::string_view& callsign,
                   bool& start) {
    if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
    std::string_view f[4];
    std::size_t at = 0;
    for (int k = 0; k < 4; ++k) {
        const std::size_t end = line.find("   ", at);
        if (end == std::string_view::npos) {
            if (k < 3) return false;
            f[k] = line.substr(at);
        } else {
            f[k] = line.substr(at, end - at);
            at = end + 3;
        }
    }
    std::uint32_t unused = 0;
    if (!readTimeIndexEntry("1\t" + std::string(f[0]), unused, utcMs)) return false;
    callsign = f[1];
    start = f[3] == "start";
    return true;
}

}  // namespace

bool GraphView::drawnMark(const Mark& m) const {
    // A crossing is drawn once: numbered, from transition.dat beside the log, when there is one;
    // else from the transition log's time index.
    return m.ink != GraphInk::CrossingMark || zones_.crossings.empty();
}

void GraphView::readMarks() {
    timeMarks_.clear();
    if (path_.empty() || indexText_.empty()) return;
    ColumnFile columns;
    std::string damage;
    const std::string user =
        haveColumns_ && readColumnFile(columnText_, columns, damage) ? columns.user : "";
    const char sep = files::pathSeparator();
    std::string text;
    if (!user.empty() &&
        files::readWholeFile(state_.serverDir + sep + "UserData" + sep + "alerts.log",
                             kMaxAlertsLog, text) == files::FileRead::Read) {
        std::size_t at = 0;
        while (at < text.size()) {
            std::size_t end = text.find('\n', at);
            if (end == std::string::npos) end = text.size();
            std::int64_t utcMs = 0;
            std::string_view callsign;
            bool start = false;
            double t = 0;
            if (readAlertLine(std::string_view(text).substr(at, end - at), utcMs, callsign,
                              start) &&
                start && callsign == user && log_.timeOfUtc(utcMs, t))
                timeMarks_.push_back({t, GraphInk::AlertMark});
            at = end + 1;
        }
    }
    // The crossings of the same user: the transition log's index in the log's folder.
    const std::size_t slash = path_.find_last_of(sep);
    const std::string folder = slash == std::string::npos ? "." : path_.substr(0, slash);
    if (files::readWholeFile(folder + sep + "transition.dat" + kTimeIndexSuffix, kMaxTimeIndex,
                             text) == files::FileRead::Read) {
        std::size_t at = 0;
        while (at < text.size()) {
            const std::size_t end = text.find('\n', at);
            if (end == std::string::npos) break;
            std::uint32_t line = 0;
            std::int64_t utcMs = 0;
            double t = 0;
            if (readTimeIndexEntry(text.substr(at, end - at), line, utcMs) &&
                log_.timeOfUtc(utcMs, t))
                timeMarks_.push_back({t, GraphInk::CrossingMark});
            at = end + 1;
        }
    }
    dirty_ = true;
}

// Fills the column list from the log's fields and ticks those named in keep. Colours are dealt out
// again in list order: fields kept at rows 2 and 5 get colours 0 and 1.
void GraphView::fillColumns(GraphPort& port, const std::vector<std::string>& keep) {
    DialogPort& c = port.controls();
    c.listReset(IDC_GRAPH_COLUMNS);
    ticks_.clear();
    const std::vector<GraphField>& fields = log_.fields();
    for (std::size_t k = 0; k < fields.size(); ++k) {
        c.listAdd(IDC_GRAPH_COLUMNS, fields[k].name);
        // The limit is checked here as well, since two fields of the same name would both match
        // one kept name.
        if (ticks_.size() < kGraphMaxTicks &&
            std::find(keep.begin(), keep.end(), fields[k].name) != keep.end()) {
            ticks_.push_back({static_cast<int>(k), static_cast<int>(ticks_.size())});
            port.listSetSelected(IDC_GRAPH_COLUMNS, static_cast<int>(k), true);
        }
    }
    // A log without a column file has no fields until its first line; readOn() sees the difference
    // from this count and fills the list again.
    shownFields_ = fields.size();
}

bool GraphView::readOn(GraphPort& port) {
    if (path_.empty()) return false;
    std::string columns;
    const bool haveColumns = files::readWholeFile(path_ + kColumnFileSuffix, kMaxColumnFile,
                                                  columns) == files::FileRead::Read;
    if (haveColumns != haveColumns_ || (haveColumns && columns != columnText_)) {
        reload(port);  // a new recording in the same file
        return true;
    }
    // The index first: it places the lines read below.
    std::string index;
    if (files::readWholeFile(path_ + kTimeIndexSuffix, kMaxTimeIndex, index) ==
            files::FileRead::Read &&
        index != indexText_) {
        indexText_ = std::move(index);
        log_.updateTimeIndex(indexText_);
    }
    // The bytes taken first and last still there: the same recording, grown or not. A file cut
    // back, or written anew (a new recording whose column file reads the same), is read again.
    std::string head, tail;
    std::uint64_t size = 0;
    const std::uint64_t taken = log_.bytesTaken();
    if (!files::readFrom(path_, 0, marks_.head.size(), head, size)) return false;
    if (size < taken || head != marks_.head ||
        !files::readFrom(path_, taken - marks_.tail.size(), marks_.tail.size(), tail, size) ||
        tail != marks_.tail) {
        reload(port);
        return true;
    }
    if (size - taken > kGraphFollowPiece) {
        // More than a turn reads here: a worker reads on from where the log is.
        auto* task = new GraphRead;
        task->path = path_;
        task->fromStart = false;
        task->log = std::move(log_);
        task->marks = marks_;
        task->haveColumns = haveColumns_;
        task->columnText = columnText_;
        keep_.clear();
        for (const Tick& t : ticks_)
            keep_.push_back(task->log.fields()[static_cast<std::size_t>(t.field)].name);
        startReading(port, task);
        return true;
    }
    const int before = log_.linesRead() + log_.badLines();
    try {
        if (!readGraphBytes(path_, log_, marks_, kGraphFollowPiece, size)) return false;
    } catch (const std::bad_alloc&) {
        noMemory(port);
        dirty_ = true;
        showStatus(port);
        showReading(port);
        port.redraw();
        return false;
    }
    const bool grew = log_.linesRead() + log_.badLines() != before;
    // New crossings, or positions that may place them: the files beside are read again.
    if (crossingLogSize(path_) != zones_.crossingBytes || (grew && !zones_.crossings.empty())) {
        readZonesBeside(path_, log_, zones_);
        dirty_ = true;
        port.redraw();
    }
    // The open log's row in the list grows with it, every tenth turn that reads lines and on the
    // first quiet turn after: a list drawn again costs as much as the rest of the turn.
    if ((grew && ++turns_ % kListRowTurns == 0) || (!grew && rowStale_)) {
        readMarks();
        for (UserLog& u : logs_) {
            if (u.path != path_) continue;
            u.bytes = log_.bytesTaken();
            u.lines = log_.linesInFile();
            showLogs(port);
        }
        rowStale_ = false;
    } else if (grew) {
        rowStale_ = true;
    }
    if (!grew) return false;
    // A log without a column file shows its columns with its first line.
    if (log_.fields().size() != shownFields_) fillColumns(port, {});
    dirty_ = true;
    showStatus(port);
    showReading(port);
    port.redraw();
    return true;
}

void GraphView::onTimer(GraphPort& port) {
    if (exporting_ != nullptr && exporting_->done()) takeExport(port);
    followUser(port);
    if (reading_ != nullptr) {
        if (reading_->done()) takeReading(port);
        return;  // followed again at the next turn
    }
    if (exporting_ == nullptr) readOn(port);
}

void GraphView::followUser(GraphPort& port) {
    if (userSlot_ < 0) return;  // no user's logs shown: nothing to follow
    SlotTable& table = state_.slots;
    if (!userGone_) {
        {
            SpinGuard guard(table.recordLock);
            if (table.isAllocated(userSlot_) && table.slot(userSlot_).serial == userSerial_) return;
        }
        // The log shown stays on the screen (it is still on the disk) until another user is
        // selected.
        userGone_ = true;
        port.controls().setText(IDC_GRAPH_USER,
                                callsign_ + " has left: the next user selected is shown");
        return;
    }
    const int row = port.usersListSelection();
    if (row < 0 || slotForListRow(table, row, nullptr) < 0) return;
    // The logs are listed by a worker, which opens the newest of them.
    listLogs(port);
    showStatus(port);
}

// A command handled here returns true even when its notification is of no interest; false means
// that the command is not one of these.
bool GraphView::onCommand(GraphPort& port, int commandId, int notifyCode) {
    DialogPort& c = port.controls();
    switch (commandId) {
        case IDC_GRAPH_LOGS: {
            if (notifyCode != kSelectionChanged) return true;
            const int row = c.listSelection(IDC_GRAPH_LOGS);
            if (row >= 0 && row < static_cast<int>(logs_.size()))
                openLog(port, logs_[static_cast<std::size_t>(row)].path);
            return true;
        }
        case IDC_GRAPH_BROWSE: {
            char path[kGraphPathSize] = {};
            std::snprintf(path, sizeof path, "%s", path_.c_str());
            // Compared after the dialog so that an unchanged path does not reread the log and lose
            // its ticks and zooms. It copies the buffer rather than path_, so a path cut to fit
            // compares equal too.
            const std::string before = path;
            c.openFileDialog(path, sizeof path);
            if (path[0] != '\0' && before != path) openLog(port, path);
            return true;
        }
        case IDC_GRAPH_COLUMNS:
            if (notifyCode == kSelectionChanged) onColumnsTicked(port);
            return true;
        case IDC_GRAPH_ZOOM_OUT:
            // Zooms are a stack: this goes back to the range before the last drag, and to the
            // whole log once none is left.
            if (!zooms_.empty()) zooms_.pop_back();
            c.setEnabled(IDC_GRAPH_ZOOM_OUT, !zooms_.empty());
            dirty_ = true;
            showReading(port);
            port.redraw();
            return true;
        case IDC_GRAPH_EXPORT:
            exportLog(port);
            return true;
        case kCancelCommandId:
            port.close();
            return true;
        default:
            return false;
    }
}

// Brings ticks_ into line with the list's selection. Fields that stay ticked come first in their
// old order and new ones follow in row order, which is also the order of the legend.
void GraphView::onColumnsTicked(GraphPort& port) {
    std::vector<Tick> next;
    bool refused = false;
    const int rows = static_cast<int>(log_.fields().size());
    // Ticks kept keep their colours; a new one takes the first colour free.
    for (const Tick& t : ticks_)
        if (t.field < rows && port.listIsSelected(IDC_GRAPH_COLUMNS, t.field)) next.push_back(t);
    for (int row = 0; row < rows; ++row) {
        if (!port.listIsSelected(IDC_GRAPH_COLUMNS, row)) continue;
        if (std::any_of(next.begin(), next.end(), [row](const Tick& t) { return t.field == row; }))
            continue;
        // A fifth tick is taken back in the list itself, so that the list and ticks_ go on
        // agreeing.
        if (next.size() == kGraphMaxTicks) {
            port.listSetSelected(IDC_GRAPH_COLUMNS, row, false);
            refused = true;
            continue;
        }
        // With colours 0 and 2 in use the new tick gets 1. At most three others are ticked at this
        // point, so the result stays within 0 to 3, the four series inks.
        int colour = 0;
        while (std::any_of(next.begin(), next.end(),
                           [colour](const Tick& t) { return t.colour == colour; }))
            ++colour;
        next.push_back({row, colour});
    }
    ticks_ = next;
    // Every change of ticks replaces the note, so an earlier refusal or export message goes away.
    note_ = refused ? kTooManyTicks : "";
    dirty_ = true;
    showStatus(port);
    showReading(port);
    port.redraw();
}

std::vector<int> GraphView::ticked() const {
    std::vector<int> fields;
    for (const Tick& t : ticks_) fields.push_back(t.field);
    return fields;
}

void GraphView::exportLog(GraphPort& port) {
    if (path_.empty() || reading_ != nullptr || exporting_ != nullptr) return;
    std::string filter("CSV (*.csv)\0*.csv\0", 18);
    if (log_.hasTrack()) filter.append("GPX (*.gpx)\0*.gpx\0KML (*.kml)\0*.kml\0", 36);
    filter.push_back('\0');
    char out[kGraphPathSize] = {};
    std::snprintf(out, sizeof out, "%s.csv", path_.c_str());
    int type = 1;
    if (!port.saveFileDialog(out, sizeof out, filter, type)) return;
    std::string target = out;
    ExportFormat format = type == 2   ? ExportFormat::Gpx
                          : type == 3 ? ExportFormat::Kml
                                      : ExportFormat::Csv;
    // A name's own extension says the format, when the log allows it; a name without one takes
    // the type's.
    if (endsWith(target, ".csv"))
        format = ExportFormat::Csv;
    else if (endsWith(target, ".gpx") && log_.hasTrack())
        format = ExportFormat::Gpx;
    else if (endsWith(target, ".kml") && log_.hasTrack())
        format = ExportFormat::Kml;
    else if (baseName(target).find('.') == std::string::npos)
        target += format == ExportFormat::Csv   ? ".csv"
                  : format == ExportFormat::Gpx ? ".gpx"
                                                : ".kml";
    // A worker writes the file; the window stays with the operator meanwhile.
    auto* task = new GraphExport;
    task->logPath = path_;
    task->outPath = target;
    task->format = format;
    task->date = files::modifiedDay(path_);
    exporting_ = task;
    port.controls().setEnabled(IDC_GRAPH_EXPORT, false);
    note_ = std::string("Exporting to ") + baseName(target) + "\x85";
    showStatus(port);
    port.startTimer(kGraphPollMs);
    if (!startGraphTask(task)) takeExport(port);
}

void GraphView::takeExport(GraphPort& port) {
    GraphExport* task = exporting_;
    exporting_ = nullptr;
    if (reading_ == nullptr) port.startTimer(kGraphFollowMs);
    const ExportResult r = task->result;
    const std::string source = task->logPath, target = task->outPath;
    const ExportFormat format = task->format;
    const bool noMemory = task->noMemory;
    delete task;
    DialogPort& c = port.controls();
    c.setEnabled(IDC_GRAPH_EXPORT, !path_.empty() && reading_ == nullptr);
    note_.clear();
    showStatus(port);
    using Outcome = ExportResult::Outcome;
    if (noMemory) {
        c.messageBox(("Not enough memory to export " + baseName(source)).c_str(), "Error",
                     MessageIcon::Error);
    } else if (r.outcome == Outcome::CannotRead) {
        c.messageBox(("Cannot read " + source).c_str(), "Error", MessageIcon::Error);
    } else if (r.outcome == Outcome::CannotWrite) {
        c.messageBox(("Cannot write " + target).c_str(), "Error", MessageIcon::Error);
    } else if (r.outcome == Outcome::NoPosition) {
        c.messageBox("The log holds no position", "Error", MessageIcon::Error);
    } else {
        char text[160];
        std::snprintf(text, sizeof text, "Exported %d %s to %s", r.rows,
                      format == ExportFormat::Csv ? "rows" : "points", baseName(target).c_str());
        note_ = text;
        if (r.badLines > 0)
            note_ += ", " + std::to_string(r.badLines) + (r.badLines == 1 ? " line" : " lines") +
                     " left out";
        showStatus(port);
    }
}

void GraphView::showStatus(GraphPort& port) {
    std::string s;
    if (reading_ != nullptr) {
        s = kReading;
        if (!path_.empty()) s += " " + name_;
    } else if (path_.empty()) {
        s = "No log open";
    } else {
        s = name_ + ": " + std::to_string(log_.linesRead()) + " lines";
        if (log_.badLines() > 0) s += ", " + std::to_string(log_.badLines()) + " not read";
        if (!log_.columnProblem().empty())
            s += "\r\n" + name_ + kColumnFileSuffix + " not used";
        else if (!haveColumns_)
            s += "\r\nNo column file: the columns are numbered";
    }
    if (!note_.empty()) s += "\r\n" + note_;
    if (s == shownStatus_) return;
    shownStatus_ = s;
    port.controls().setText(IDC_GRAPH_STATUS, s);
}

// Shows the sample nearest the cursor's time, with the value of every ticked field in it. Without
// a cursor or samples the text is empty, which clears the control.
void GraphView::showReading(GraphPort& port) {
    std::string s;
    if (cursorX_ >= 0 && log_.sampleCount() > 0) {
        const std::size_t at = log_.nearestSample(timeAt(cursorX_));
        char text[64];
        timeText(log_.time(at), log_.timeBase(), true, text, sizeof text);
        s = text;
        for (const Tick& t : ticks_) {
            const GraphField& f = log_.fields()[static_cast<std::size_t>(t.field)];
            valueText(log_.value(static_cast<std::size_t>(t.field), at), f, text, sizeof text);
            s += "\r\n" + f.name + ": " + text;
        }
    }
    if (s == shownReading_) return;
    shownReading_ = s;
    port.controls().setText(IDC_GRAPH_READING, s);
}

void GraphView::onSize(GraphPort& port, int width, int height) {
    width_ = width;
    height_ = height;
    // The layout depends on the size, so the whole frame has to be built again.
    dirty_ = true;
    port.redraw();
}

bool GraphView::inPlot(int x, int y) const {
    return x >= layout_.plotLeft && x <= layout_.plotRight && y >= layout_.plotTop &&
           y <= layout_.plotBottom;
}

// The inverse of xOf(). With the plot from 208 to 708 showing 0 to 100 s, x = 333 is 125 of 500
// pixels, so 25 s.
double GraphView::timeAt(int x) const {
    const int w = layout_.plotRight - layout_.plotLeft;
    return from_ + (to_ - from_) * (x - layout_.plotLeft) / (w > 0 ? w : 1);
}

// Divides by the shown span, which range() keeps above zero.
int GraphView::xOf(double t) const {
    const double w = layout_.plotRight - layout_.plotLeft;
    return layout_.plotLeft + static_cast<int>(std::lround((t - from_) / (to_ - from_) * w));
}

void GraphView::onMouseDown(GraphPort& port, int x, int y) {
    // A press outside the plot starts nothing, so the drag that follows is treated as a plain
    // move.
    if (!inPlot(x, y) || log_.sampleCount() == 0) return;
    pressed_ = true;
    pressX_ = dragX_ = x;
    (void)port;
}

void GraphView::onMouseDrag(GraphPort& port, int x, int y) {
    if (!pressed_) {
        onMouseMove(port, x, y);
        return;
    }
    // The mouse can leave the plot during a drag; the band and the later zoom stop at its edges.
    dragX_ = std::clamp(x, layout_.plotLeft, layout_.plotRight);
    cursorX_ = dragX_;
    dirty_ = true;  // the band moves
    showReading(port);
    port.redraw();
}

void GraphView::onMouseUp(GraphPort& port, int x, int y) {
    if (!pressed_) return;
    // The release point goes through the drag first, so that dragX_ is up to date and clamped
    // before the distance is measured.
    onMouseDrag(port, x, y);
    // Cleared before the next build, which would otherwise still draw the band.
    pressed_ = false;
    // A shorter drag counts as a click and leaves the range alone.
    if (std::abs(dragX_ - pressX_) >= kZoomDragPx) {
        // Both times are worked out with the range of the frame on screen, so a zoom within a zoom
        // lands where it was drawn. Taking the smaller x first lets the drag go either way.
        const double a = timeAt(std::min(pressX_, dragX_)), b = timeAt(std::max(pressX_, dragX_));
        zooms_.emplace_back(a, b);
        port.controls().setEnabled(IDC_GRAPH_ZOOM_OUT, true);
    }
    dirty_ = true;
    showReading(port);
    port.redraw();
}

void GraphView::onMouseMove(GraphPort& port, int x, int y) {
    // -1 stands for no cursor: outside the plot, or no samples to read.
    const int next = inPlot(x, y) && log_.sampleCount() > 0 ? x : -1;
    if (next == cursorX_) return;
    cursorX_ = next;
    // dirty_ is left as it is, so that paint() can take its cheap path: the curves do not depend
    // on the cursor.
    showReading(port);
    port.redraw();
}

const GraphPicture& GraphView::paint(GraphPort&) {
    if (dirty_) {
        build();
        dirty_ = false;
    } else {
        // The cursor was the last thing added to lines and points, so cutting both back to the
        // sizes noted by addCursor() removes just that. The Track pane is rebuilt because it is
        // given the cursor's time.
        picture_.lines.resize(cursorLines_);
        picture_.points.resize(cursorPoints_);
        addCursor();
        buildTrack();
    }
    return picture_;
}

// Sets the times shown: the latest zoom if there is one, else the whole log. A zoomed view
// therefore stays put while the log grows, and an unzoomed one stretches with it.
void GraphView::range() {
    const std::size_t n = log_.sampleCount();
    double a = 0, b = 1;
    if (!zooms_.empty()) {
        a = zooms_.back().first;
        b = zooms_.back().second;
    } else if (n > 0) {
        if (log_.timesInOrder()) {
            a = log_.time(0);
            b = log_.time(n - 1);
        } else {
            a = kInf;
            b = -kInf;
            // When times go back the ends need not be the extremes, so every sample is looked at.
            for (std::size_t k = 0; k < n; ++k) {
                a = std::min(a, log_.time(k));
                b = std::max(b, log_.time(k));
            }
        }
    }
    if (!(b > a)) {
        const double d = log_.timeBase() == GraphTimeBase::Line ? 1 : 0.5;
        a -= d;
        b += d;
    }
    from_ = a;
    to_ = b;
}

void GraphView::build() {
    const int legendLines = std::max<int>(1, static_cast<int>(ticks_.size()));
    layout_ = graphLayout(width_, height_, panel_, legendLines, log_.hasTrack());
    const GraphLayout& L = layout_;
    range();
    GraphPicture& p = picture_;
    p.clear();
    p.width = width_;
    p.height = height_;
    p.rects.push_back({0, 0, L.panel, height_, GraphInk::Panel});
    p.rects.push_back({L.panel, 0, width_, height_, GraphInk::Plot});
    if (pressed_ && std::abs(dragX_ - pressX_) >= kZoomDragPx)
        p.rects.push_back({std::min(pressX_, dragX_), L.plotTop, std::max(pressX_, dragX_) + 1,
                           L.plotBottom + 1, GraphInk::Band});

    // The grid: tenths of every scale, and the time ticks with their labels.
    const int h = L.plotBottom - L.plotTop;
    for (int k = 1; k < kScaleSteps; ++k) {
        const int y = L.plotTop + h * k / kScaleSteps;
        addLine(p, {L.plotLeft, y}, {L.plotRight + 1, y}, GraphInk::Grid);
    }
    const int w = L.plotRight - L.plotLeft;
    if (log_.sampleCount() > 0) {
        const double step = timeTickStep(to_ - from_, w, kTimeLabelGapPx, log_.timeBase());
        const bool fine = step < 1;
        for (double t = std::ceil(from_ / step) * step; t <= to_ + step * 1e-9; t += step) {
            const int x = xOf(t);
            addLine(p, {x, L.plotTop}, {x, L.plotBottom + 1}, GraphInk::Grid);
            char text[48];
            timeText(t, log_.timeBase(), fine, text, sizeof text);
            // A label centred on a tick by the left edge would reach into the controls' column,
            // one by the right edge out of the window.
            if (x - L.plotLeft >= kTimeLabelHalfPx && x + kTimeLabelHalfPx < width_)
                addText(p, x, L.plotBottom + 4, GraphInk::Axis, true, text);
        }
    }
    // The alerts and crossings: a mark at the foot of the plot, up from its time axis.
    for (const Mark& m : timeMarks_) {
        if (m.t < from_ || m.t > to_) continue;
        if (!drawnMark(m)) continue;
        const int x = xOf(m.t);
        p.lines.push_back({static_cast<int>(p.points.size()), 2, m.ink, kSeriesWidthPx});
        p.points.push_back({x, L.plotBottom});
        p.points.push_back({x, L.plotBottom - kMarkHeightPx});
    }
    p.lines.push_back({static_cast<int>(p.points.size()), 5, GraphInk::Axis, 1});
    p.points.push_back({L.plotLeft, L.plotTop});
    p.points.push_back({L.plotRight, L.plotTop});
    p.points.push_back({L.plotRight, L.plotBottom});
    p.points.push_back({L.plotLeft, L.plotBottom});
    p.points.push_back({L.plotLeft, L.plotTop});

    // Each crossing with a time: a mark on the time axis and its zone's number.
    for (const TrackCrossing& c : zones_.crossings) {
        if (!(c.timeS >= from_ && c.timeS <= to_)) continue;
        const int x = xOf(c.timeS);
        addLine(p, {x, L.plotBottom - kCrossingMarkPx}, {x, L.plotBottom + 1}, GraphInk::Crossing,
                2);
        char text[16];
        std::snprintf(text, sizeof text, "%d", c.zone + 1);
        addText(p, x, L.plotBottom - kCrossingMarkPx - 14, GraphInk::Crossing, true, text);
    }

    const char* note = reading_ != nullptr       ? kReading
                       : path_.empty()           ? "Choose a log in the list, or Browse..."
                       : log_.sampleCount() == 0 ? "No lines yet"
                       : ticks_.empty()          ? "Tick up to four columns to draw them"
                                                 : nullptr;
    if (note != nullptr)
        addText(p, (L.plotLeft + L.plotRight) / 2, (L.plotTop + L.plotBottom) / 2 - 6,
                GraphInk::Text, true, note);

    // Each ticked field: its samples in the range gathered per pixel column (lowest, highest,
    // first and last), so a curve of any length is at most two points a column.
    const std::size_t n = log_.sampleCount();
    std::size_t begin = 0, end = n;
    if (log_.timesInOrder() && n > 0) {
        const std::vector<double>& times = log_.times();
        begin = static_cast<std::size_t>(std::lower_bound(times.begin(), times.end(), from_) -
                                         times.begin());
        end = static_cast<std::size_t>(std::upper_bound(times.begin(), times.end(), to_) -
                                       times.begin());
    }
    const std::size_t columns = static_cast<std::size_t>(w) + 1;
    const double perPx = w / (to_ - from_);
    auto column = [&](double t) { return static_cast<std::size_t>((t - from_) * perPx + 0.5); };
    if (log_.timesInOrder()) {
        // Column x's samples are [bounds_[x], bounds_[x + 1]): the first whose column is x or
        // more, found by halving; one set for every curve. column(t) < x is asked as the number
        // it truncates being below x: the same answer, without a conversion for each.
        bounds_.resize(columns + 1);
        std::size_t lo = begin;
        for (std::size_t x = 0; x <= columns; ++x) {
            std::size_t hi = end;
            const double edge = static_cast<double>(x);
            while (lo < hi) {
                const std::size_t mid = lo + (hi - lo) / 2;
                if ((log_.time(mid) - from_) * perPx + 0.5 < edge)
                    lo = mid + 1;
                else
                    hi = mid;
            }
            bounds_[x] = lo;
        }
    }
    for (std::size_t k = 0; k < ticks_.size(); ++k) {
        const Tick& tick = ticks_[k];
        const GraphField& field = log_.fields()[static_cast<std::size_t>(tick.field)];
        const GraphInk ink = seriesInk(tick.colour);
        low_.assign(columns, kInf);
        high_.assign(columns, -kInf);
        first_.assign(columns, 0);
        last_.assign(columns, 0);
        double lo = kInf, hi = -kInf;
        const std::size_t f = static_cast<std::size_t>(tick.field);
        auto gather = [&](std::size_t x, double low, double high, double first, double last) {
            if (low_[x] == kInf) first_[x] = first;
            last_[x] = last;
            low_[x] = std::min(low_[x], low);
            high_[x] = std::max(high_[x], high);
            lo = std::min(lo, low);
            hi = std::max(hi, high);
        };
        if (log_.timesInOrder()) {
            // Each column's samples summarised from the log's blocks: a few dozen reads a column
            // however many samples it holds.
            for (std::size_t x = 0; x < columns; ++x) {
                const GraphLog::Block b = log_.summary(f, bounds_[x], bounds_[x + 1]);
                if (b.low != kInf) gather(x, b.low, b.high, b.first, b.last);
            }
        } else {
            for (std::size_t s = begin; s < end; ++s) {
                const double t = log_.time(s);
                const double v = log_.value(f, s);
                if (!(t >= from_ && t <= to_)) continue;
                const std::size_t x = column(t);
                if (x >= columns || !std::isfinite(v)) continue;
                gather(x, v, v, v, v);
            }
        }
        const ValueScale scale = niceScale(lo, hi);
        const double span = scale.high() - scale.low;
        auto y = [&](double v) {
            return L.plotBottom - static_cast<int>(std::lround((v - scale.low) / span * h));
        };
        GraphLine line{static_cast<int>(p.points.size()), 0, ink, kSeriesWidthPx};
        // A point on the line through the two before it (a level or upright run) moves the last
        // one on instead of adding one: the drawing's cost is its segments.
        auto add = [&p, &line](int px, int py) {
            const std::size_t n = p.points.size() - static_cast<std::size_t>(line.first);
            if (n >= 2) {
                GraphPoint& b = p.points.back();
                const GraphPoint a = p.points[p.points.size() - 2];
                if ((a.y == b.y && b.y == py) || (a.x == b.x && b.x == px)) {
                    b = {px, py};
                    return;
                }
            }
            if (n >= 1 && p.points.back().x == px && p.points.back().y == py) return;
            p.points.push_back({px, py});
        };
        for (std::size_t x = 0; x < columns; ++x) {
            if (low_[x] == kInf) continue;
            const int px = L.plotLeft + static_cast<int>(x);
            const int top = y(high_[x]), bottom = y(low_[x]);
            if (bottom - top <= 1) {  // within the line's own width: one point is enough
                add(px, y(last_[x]));
                continue;
            }
            const bool rising = first_[x] <= last_[x];
            add(px, rising ? bottom : top);
            add(px, rising ? top : bottom);
        }
        line.count = static_cast<int>(p.points.size()) - line.first;
        if (line.count == 1) {  // one sample: a short dash
            p.points.push_back({p.points.back().x + 2, p.points.back().y});
            line.count = 2;
        }
        if (line.count > 0) p.lines.push_back(line);

        // The legend: the colour, the name and the scale.
        const int ly = kMargin + kLegendLinePx * static_cast<int>(k);
        p.rects.push_back({L.plotLeft, ly + 4, L.plotLeft + 16, ly + 4 + kSeriesWidthPx + 2, ink});
        char text[kGraphTextSize];
        if (lo == kInf)
            std::snprintf(text, sizeof text, "%s   no value here", field.name.c_str());
        else
            std::snprintf(text, sizeof text, "%s   %g to %g, %g a line", field.name.c_str(),
                          scale.low, scale.high(), scale.step);
        addText(p, L.plotLeft + 22, ly, GraphInk::Text, false, text);
    }
    addCursor();
    buildTrack();
}

void GraphView::buildTrack() {
    picture_.track = layout_.track && layout_.trackSize > 0;
    if (!picture_.track) return;
    picture_.trackAt = {layout_.trackLeft, layout_.trackTop};
    const double cursor = cursorX_ >= layout_.plotLeft && cursorX_ <= layout_.plotRight
                              ? timeAt(cursorX_)
                              : std::numeric_limits<double>::quiet_NaN();
    // A long log's track is built from every k-th position (and the last): the pane shows a few
    // thousand points whatever the length, and a build of them all would cost each second's
    // frame a hundred times as much at the end of an hour. They are kept from frame to frame,
    // the new ones added; taken again only when the step grows, or the log is read again.
    const std::vector<TrackSample>& all = log_.positions();
    const TrackSample* samples = all.data();
    std::size_t count = all.size();
    if (count > kTrackSamples) {
        const std::size_t step = (count + kTrackSamples - 1) / kTrackSamples;
        if (step != trackStep_) {
            trackSamples_.clear();
            trackStep_ = step;
            trackNext_ = 0;
            trackLast_ = false;
        }
        if (trackLast_) trackSamples_.pop_back();
        for (; trackNext_ < count; trackNext_ += step) trackSamples_.push_back(all[trackNext_]);
        trackLast_ = (count - 1) % step != 0;
        if (trackLast_) trackSamples_.push_back(all.back());
        samples = trackSamples_.data();
        count = trackSamples_.size();
    }
    trackMarks_.clear();
    for (const Mark& m : timeMarks_)
        if (drawnMark(m))
            trackMarks_.push_back(
                {m.t, m.ink == GraphInk::AlertMark ? TrackInk::AlertMark : TrackInk::CrossingMark});
    std::sort(trackMarks_.begin(), trackMarks_.end(),
              [](const TrackMark& a, const TrackMark& b) { return a.timeS < b.timeS; });
    const TrackOverlay overlay{zones_.zones.data(), zones_.zones.size(), zones_.crossings.data(),
                               zones_.crossings.size()};
    buildTrackPicture(samples, count, layout_.trackSize, layout_.trackSize, cursor,
                      picture_.trackPicture, overlay, &trackMarks_);
}

void GraphView::addCursor() {
    // Noted even when no cursor is drawn, so that the next cut in paint() then removes nothing.
    cursorLines_ = picture_.lines.size();
    cursorPoints_ = picture_.points.size();
    if (cursorX_ < layout_.plotLeft || cursorX_ > layout_.plotRight) return;
    addLine(picture_, {cursorX_, layout_.plotTop}, {cursorX_, layout_.plotBottom + 1},
            GraphInk::Cursor);
}

void openGraph(GraphOwner& owner, ServerState& state) {
    const WindowHandle open = state.dialogs.graph.load();
    // A handle other than 0 means that the window is already open; it is brought forward instead
    // of opening a second one.
    if (open != 0) {
        owner.bringToFront(open);
        return;
    }
    owner.openDialog(IDD_GRAPH, new GraphView(state), &state.dialogs.graph);
}
