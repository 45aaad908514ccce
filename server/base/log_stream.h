// A per-user log file, written without iostreams (they would not fit the size budget of the
// Windows program): a buffered text stream whose numbers read exactly as an output stream with the
// same notation and precision prints them (base/real_writer.h writes the reals).
#pragma once

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <memory>
#include <string_view>

#include "base/spin_lock.h"
#include "platform/output_file.h"

class LogStream {
  public:
    enum class Notation { Fixed, Scientific };

    LogStream() = default;
    LogStream(const LogStream&) = delete;
    LogStream& operator=(const LogStream&) = delete;
    ~LogStream() { close(); }

    // Creates or empties the file and opens it for writing, closing the one open before. False
    // when it cannot be opened; the stream is closed then. Any thread: a line being written on
    // another thread is finished first.
    bool open(const char* path);
    // The same on a file opened already (tests give their own); false, and closed, for null.
    bool open(std::unique_ptr<OutputFile> file);
    // Opens the file for writing on after what it holds, creating it when there is none; like
    // open otherwise. A failed line is cut back to the file's end before it. A file that does not
    // end on a line end (a line torn before) is left as it is, and the first line written starts
    // with a line end of its own, so that it stays whole.
    bool openForAppending(const char* path);
    bool open(AppendedFile file);
    // Closes the file when it is open. Any thread, like open.
    void close();
    // Whether the file is open. Any thread, like open.
    bool isOpen();

    // One line, on the thread that writes the log. beginLine takes the stream and is true when
    // the file is open and no write has failed; only then is the line written, and endLine must
    // follow. endLine adds CR LF, writes the line out (a flush per line) and gives the stream
    // back. A line reaches the file whole or not at all: when a write falls short (a full disk)
    // the file is cut back to the end of the line before, so it always ends on a line end. After
    // that every line is dropped until the stream is opened again, unless the stream retries
    // (setRetrying): nothing waits.
    bool beginLine() {
        // Seen closed, the stream is one whose open has not finished: the line is dropped as it
        // would have been had it taken the lock first.
        return open_.load(std::memory_order_acquire) && beginOpenLine();
    }
    void endLine();
    // Whether beginLine may take a line: false while the stream is closed, when it would drop
    // the line at once. A check for the writer that skips building a line that would be dropped.
    bool mayTakeLine() const { return open_.load(std::memory_order_acquire); }
    // Ends the line with CR LF and starts another in the same take, written out with it at
    // endLine: one write for both. A write that falls short loses every line of the take.
    void nextLine() { write("\r\n"); }
    // A stream that retries, after a failed line, tries the next line again (the file cut back
    // to its last line end first; a line is dropped while that cannot be done), so that a disk
    // that fills up and frees again, or a spell in which the file cannot be written, loses only
    // the lines of that time. Any thread, like open; it lasts across opens.
    void setRetrying(bool retrying);

    // True once after a line could not be written, false after that: the writer then tells the
    // operator, once for the file, or for a stream that retries once for each spell of failed
    // lines (a line written whole ends the spell). On the thread that writes the log.
    // The plain read first: the exchange, a locked instruction, only when there is one to take.
    bool takeWriteFailure() {
        return unreported_.load(std::memory_order_relaxed) && unreported_.exchange(false);
    }

    // How many takes (beginLine to endLine) reached the file whole since the stream was last
    // opened; the Board shows it as a log's lines. Any thread.
    std::uint32_t linesWritten() const { return linesWritten_.load(std::memory_order_relaxed); }

    // The notation and precision of the reals that follow, as an output stream's fixed and
    // scientific with setprecision. A precision outside 0 to 15 writes 15 digits. Integers are
    // written in decimal whatever the notation.
    void setNotation(Notation notation) { notation_ = notation; }
    void setPrecision(int digits) { precision_ = digits < 0 || digits > 15 ? 15 : digits; }

    void write(std::string_view text) {
        if (text.size() <= kBufferSize - used_) {  // the separators and short texts
            std::memcpy(buffer_ + used_, text.data(), text.size());
            used_ += text.size();
        } else {
            writeLong(text);
        }
    }
    void writeInt(std::int64_t v);
    void writeUnsigned(std::uint64_t v);
    void writeReal(double v);

  private:
    static constexpr std::size_t kBufferSize = 4096;
    // The longest real there can be: 309 digits before the point, 15 after it, sign and point.
    static constexpr std::size_t kNumberRoom = 400;

    void closeLocked();
    bool beginOpenLine();  // beginLine once the stream was seen open
    template <class Integer>
    void writeInteger(Integer v);
    void writeLong(std::string_view text);
    void room(std::size_t n);  // writes the buffer out unless n more bytes fit
    void writeOut();

    SpinLock busy_;  // held by open, close and a line in progress
    std::unique_ptr<OutputFile> file_;
    // Whether file_ is set, written under busy_: beginLine drops a line for a closed stream
    // without taking the lock, which most samples of a user not recording meet.
    std::atomic<bool> open_{false};
    bool failed_ = false;
    bool retrying_ = false;
    bool failing_ = false;      // the last line failed: the spell of failures is told already
    bool lineEndOwed_ = false;  // the file ends in a torn line: the next line starts a new one
    std::atomic<bool> unreported_{false};         // a failed line the writer has not taken yet
    std::atomic<std::uint32_t> linesWritten_{0};  // written under busy_
    std::uint64_t whole_ = 0;                     // bytes of the whole lines in the file
    std::uint64_t lineOut_ = 0;  // bytes of the line in progress written out already
    Notation notation_ = Notation::Fixed;
    int precision_ = 6;
    std::size_t used_ = 0;
    char buffer_[kBufferSize];
};
