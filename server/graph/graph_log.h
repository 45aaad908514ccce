// A flight log as the Graph window holds it: the fields it can draw, each sample's time and the
// fields' values, and its positions; read on from where it was as the log grows.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "graph/track_picture.h"
#include "recorder/log_export.h"
#include "recorder/log_reader.h"

// What a sample's time is: System Time (seconds since the first day's midnight), the server's
// clock in UTC from the log's time index (seconds since the midnight of its first entry), the
// line's number less one times the column file's delay (seconds), or the line's number.
enum class GraphTimeBase { SystemTime, ServerClock, Delay, Line };

// One field that can be ticked: a number column of the log, or a coordinate of its Oriented
// Position.
struct GraphField {
    std::string name;  // as in kes-log's CSV header
    int column = 0;    // index into the log's columns
    int part = -1;     // 0 to 2 for a coordinate
    bool typed = false;
    bool whole = false;  // a whole number (B, E, F, D read raw): no decimals
    bool scientific = false;
    int precision = 6;
};

class GraphLog {
  public:
    GraphLog() { reset(nullptr); }

    // Starts again, on a log whose column file's text is `columnText` (null: none) and whose
    // time index's text is `indexText` (null: none).
    void reset(const std::string* columnText, const std::string* indexText = nullptr);
    // The time index as it has grown since: its entries place the lines taken from now on.
    void updateTimeIndex(const std::string& indexText);
    // The server's UTC (milliseconds since 1970) of a line, from the time index: between the
    // entries around it, or after the last by the recording's delay; false without an index.
    bool utcOfLine(int line, std::int64_t& utcMs) const;
    // The time on the axis of a moment of the server's clock: the sample whose line was written
    // nearest it; false without an index or samples.
    bool timeOfUtc(std::int64_t utcMs, double& t) const;

    // Takes the log's bytes that follow those taken before. A last line without its end waits
    // for the rest; finish() takes it as it stands (the end of a file read whole).
    void append(std::string_view bytes);
    void finish();

    // Bytes taken so far, the torn last line's included: where the next read of the file starts.
    std::uint64_t bytesTaken() const { return taken_; }

    const std::vector<GraphField>& fields() const { return fields_; }
    GraphTimeBase timeBase() const { return timeBase_; }
    int delayMs() const { return reader_->delayMs(); }
    std::size_t sampleCount() const { return times_.size(); }
    double time(std::size_t sample) const { return times_[sample]; }
    const std::vector<double>& times() const { return times_; }
    // NaN where the line had no number there.
    double value(std::size_t field, std::size_t sample) const { return values_[field][sample]; }
    // Times never go back (the usual case): a binary search finds the nearest.
    bool timesInOrder() const { return inOrder_; }
    // The sample whose time is nearest `t`; 0 when there is none.
    std::size_t nearestSample(double t) const;

    // Each field's values summarised in blocks (lowest, highest, first and last number; NaN, and
    // infinities for low and high, where there is none): blocks of kGraphFanout samples, blocks
    // of kGraphFanout of those, and so on up, so that any run of samples is summarised from a few
    // dozen of them, and a curve's pixel column costs as much for an hour as for a minute.
    struct Block {
        double low, high, first, last;
    };
    static constexpr std::size_t kGraphFanout = 8;
    // The summary of field f's samples [from, to), to at most sampleCount().
    Block summary(std::size_t field, std::size_t from, std::size_t to) const;

    // The log's positions, taken as kes-log's GPX export takes them, at their samples' times;
    // the altitude NaN when the log has none.
    bool hasTrack() const { return hasTrack_; }
    const std::vector<TrackSample>& positions() const { return positions_; }

    int linesRead() const { return lines_; }
    // The file's lines so far: its line ends, and a torn last line.
    int linesInFile() const { return lineNumber_ + (pending_.empty() ? 0 : 1); }
    int badLines() const { return bad_; }
    const std::string& firstBadLine() const { return firstBad_; }
    const std::string& columnProblem() const { return reader_->columnProblem(); }

  private:
    void takeLine(std::string_view line);
    void setUpFields();
    // The reader's decoding of a line of numbers, times and positions, without the texts that it
    // keeps of each value: false (the reader then decodes it, and says what is wrong) for any line
    // it would not take.
    bool quickDecode(std::string_view line);

    std::unique_ptr<FlightLogReader> reader_;
    bool fieldsSet_ = false;
    bool quick_ = false;  // typed, and no text or empty column: quickDecode may decode
    std::vector<GraphField> fields_;
    GraphTimeBase timeBase_ = GraphTimeBase::Line;
    int timeColumn_ = -1;
    std::vector<double> times_;
    std::vector<int> sampleLines_;  // each sample's line in the file
    struct IndexEntry {
        int line;
        std::int64_t utcMs;
    };
    std::vector<IndexEntry> index_;
    std::int64_t indexDayMs_ = 0;  // the midnight (UTC) of the index's first entry
    std::vector<std::vector<double>> values_;
    // Per field, per level: level L's blocks hold kGraphFanout^(L+1) samples; a block is
    // complete once its last sample is in, and then folded into the level above.
    std::vector<std::vector<std::vector<Block>>> levels_;
    bool inOrder_ = true;
    double dayOffset_ = 0;
    double lastClock_ = -1;
    bool hasTrack_ = false;
    TrackSource track_;
    std::vector<TrackSample> positions_;
    std::string pending_;  // the torn last line
    std::uint64_t taken_ = 0;
    int lineNumber_ = 0;
    int lines_ = 0;
    int bad_ = 0;
    std::string firstBad_;
    std::vector<LogValue> scratch_;
};
