// The Graph window's logic: the selected user's logs (or any log through Browse...), up to four
// columns ticked and drawn against time, each on its own scale, a dragged zoom and "Zoom out", a
// cursor that reads every ticked value, a running recording followed once a second, and Export.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "graph/graph_export.h"
#include "graph/graph_log.h"
#include "graph/graph_logs.h"
#include "graph/graph_picture.h"
#include "graph/graph_read.h"
#include "graph/graph_zones.h"
#include "platform/graph_port.h"

struct ServerState;

constexpr int kGraphFollowMs = 1000;  // the log is read on once a second
constexpr int kGraphPollMs = 20;      // while a worker reads or exports, how often it is looked at
// The most a timer turn reads on the GUI thread of a followed log; more is read by a worker.
constexpr std::uint64_t kGraphFollowPiece = 1u << 20;
constexpr int kZoomDragPx = 4;  // a drag shorter than this is no zoom
constexpr int kGraphPathSize = 260;

// Where the parts of the window lie, from its size, the controls' column and whether the log
// has positions (the Track pane, square, right of the curves).
struct GraphLayout {
    int width = 0, height = 0;
    int panel = 0;  // the controls' column: x from 0 to panel
    int plotLeft = 0, plotTop = 0, plotRight = 0, plotBottom = 0;  // right and bottom inside
    bool track = false;
    int trackLeft = 0, trackTop = 0, trackSize = 0;
};
GraphLayout graphLayout(int width, int height, int panel, int legendLines, bool track);

class GraphView : public GraphLogic {
  public:
    explicit GraphView(ServerState& state);
    ~GraphView() override;
    GraphView(const GraphView&) = delete;
    GraphView& operator=(const GraphView&) = delete;

    void onInit(GraphPort& port, int width, int height) override;
    bool onCommand(GraphPort& port, int commandId, int notifyCode) override;
    void onTimer(GraphPort& port) override;
    void onSize(GraphPort& port, int width, int height) override;
    void onMouseDown(GraphPort& port, int x, int y) override;
    void onMouseDrag(GraphPort& port, int x, int y) override;
    void onMouseUp(GraphPort& port, int x, int y) override;
    void onMouseMove(GraphPort& port, int x, int y) override;
    const GraphPicture& paint(GraphPort& port) override;
    void onDestroy() override;

    // Opens a log file: a worker reads it and its column file whole; the window shows
    // "Reading..." meanwhile and takes the log, and lists its fields, at a timer turn once it is
    // read.
    void openLog(GraphPort& port, const std::string& path);
    // Whether a worker reads a log (or lists the user's logs) or exports one for the window.
    bool reading() const { return reading_ != nullptr; }
    bool exporting() const { return exporting_ != nullptr; }

    const GraphLog& log() const { return log_; }
    const GraphLayout& layout() const { return layout_; }
    // The time range shown.
    double shownFrom() const { return from_; }
    double shownTo() const { return to_; }
    // The fields ticked, in the order they were ticked.
    std::vector<int> ticked() const;

  private:
    struct Tick {
        int field;
        int colour;  // 0 to 3
    };

    void listLogs(GraphPort& port);
    // The alerts of the log's user (from alerts.log) and its zone crossings (from the
    // transition log's time index beside the log) that the log's time index places on the time
    // axis.
    void readMarks();
    // Once the user whose logs are listed has left, says so, and then lists the logs of the
    // next user selected in the users list.
    void followUser(GraphPort& port);
    // Reads the file on from where it was; a file cut back, or a column file changed, is read
    // again from its start. True when something new was read.
    bool readOn(GraphPort& port);
    void reload(GraphPort& port);
    // Hands `task` to a worker; the window looks for its end every kGraphPollMs.
    void startReading(GraphPort& port, GraphRead* task);
    void takeReading(GraphPort& port);
    void takeExport(GraphPort& port);
    void noMemory(GraphPort& port);
    void showLogs(GraphPort& port);
    void fillColumns(GraphPort& port, const std::vector<std::string>& keep);
    void onColumnsTicked(GraphPort& port);
    void exportLog(GraphPort& port);
    void showStatus(GraphPort& port);
    void showReading(GraphPort& port);
    void range();
    void build();
    void addCursor();
    // The Track pane's picture, for the cursor's time.
    void buildTrack();
    double timeAt(int x) const;
    int xOf(double t) const;
    bool inPlot(int x, int y) const;

    ServerState& state_;
    GraphRead* reading_ = nullptr;      // the worker's read under way
    GraphExport* exporting_ = nullptr;  // the worker's export under way
    std::vector<std::string> keep_;     // the ticked columns' names, kept across a read
    GraphMarks marks_;                  // of the log's bytes taken
    GraphLog log_;
    std::string path_;
    std::string name_;
    std::string columnText_;
    bool haveColumns_ = false;
    std::vector<UserLog> logs_;
    std::string indexText_;  // the log's time index as last read
    struct Mark {
        double t;
        GraphInk ink;
    };
    std::vector<Mark> timeMarks_;
    // Whether a mark is drawn: an alert always, a crossing unless transition.dat gives it.
    bool drawnMark(const Mark& m) const;
    std::vector<TrackMark> trackMarks_;  // the marks for the Track pane, in time order
    int userSlot_ = -1;  // the user whose logs are listed (-1: none), its serial and call-sign
    std::uint32_t userSerial_ = 0;
    std::string callsign_;
    bool userGone_ = false;
    std::vector<Tick> ticks_;
    std::size_t shownFields_ = 0;  // rows in the columns list
    std::vector<std::pair<double, double>> zooms_;
    double from_ = 0, to_ = 1;
    int width_ = 0, height_ = 0, panel_ = 0;
    GraphLayout layout_;
    GraphPicture picture_;
    bool dirty_ = true;
    std::size_t cursorLines_ = 0;  // the picture's lines before the cursor's
    std::size_t cursorPoints_ = 0;
    int cursorX_ = -1;
    bool pressed_ = false;
    int pressX_ = 0, dragX_ = 0;
    std::string note_;  // the status line's last word: a refusal, an export
    // The texts last set: a control is set again only when its text changes.
    std::string shownStatus_, shownReading_;
    int turns_ = 0;          // timer turns that read new lines
    bool rowStale_ = false;  // the open log's row in the list shows fewer lines than it has
    // Per pixel column while a curve is built: the lowest and highest value, the first and last.
    std::vector<double> low_, high_, first_, last_;
    std::vector<std::size_t> bounds_;        // each pixel column's first sample, in time order
    LogZones zones_;                         // beside the log: its user's zones and crossings
    std::vector<TrackSample> trackSamples_;  // a long log's positions, thinned for the pane
    std::size_t trackStep_ = 0;              // every trackStep_-th position is in it
    std::size_t trackNext_ = 0;              // the next one to take
    bool trackLast_ = false;                 // it ends with the last position, off the step
};

// The main window's File > "Graph": opens the Graph, or brings the open one to the front.
void openGraph(GraphOwner& owner, ServerState& state);
