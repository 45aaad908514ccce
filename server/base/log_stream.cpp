// LogStream: the file, the line buffer and the number formatting.
#include "base/log_stream.h"

#include <algorithm>
#include <charconv>
#include <cstring>

bool LogStream::open(const char* path) {
    SpinGuard guard(busy_);
    // The file open before is closed first, so that the same path may be opened again.
    closeLocked();
    file_ = createOutputFile(path);
    linesWritten_.store(0, std::memory_order_relaxed);
    open_.store(file_ != nullptr, std::memory_order_release);
    return file_ != nullptr;
}

bool LogStream::open(std::unique_ptr<OutputFile> file) {
    SpinGuard guard(busy_);
    closeLocked();
    file_ = std::move(file);
    linesWritten_.store(0, std::memory_order_relaxed);
    open_.store(file_ != nullptr, std::memory_order_release);
    return file_ != nullptr;
}

bool LogStream::openForAppending(const char* path) {
    return open(appendOutputFile(path));
}

bool LogStream::open(AppendedFile file) {
    SpinGuard guard(busy_);
    closeLocked();
    file_ = std::move(file.file);
    if (file_ == nullptr) return false;
    whole_ = file.length;
    lineEndOwed_ = !file.endsOnLineEnd;
    linesWritten_.store(0, std::memory_order_relaxed);
    open_.store(true, std::memory_order_release);
    return true;
}

void LogStream::close() {
    SpinGuard guard(busy_);
    closeLocked();
}

bool LogStream::isOpen() {
    SpinGuard guard(busy_);
    return file_ != nullptr;
}

void LogStream::closeLocked() {
    open_.store(false, std::memory_order_relaxed);
    file_.reset();
    failed_ = false;
    failing_ = false;
    lineEndOwed_ = false;
    used_ = 0;
    whole_ = 0;
    lineOut_ = 0;
}

void LogStream::setRetrying(bool retrying) {
    SpinGuard guard(busy_);
    retrying_ = retrying;
}

bool LogStream::beginOpenLine() {
    busy_.lock();
    // A stream that retries cuts off what the failed line left before it tries again.
    if (failed_ && retrying_ && file_ != nullptr && file_->truncate(whole_)) failed_ = false;
    if (file_ != nullptr && !failed_) {
        if (lineEndOwed_) write("\r\n");
        return true;
    }
    busy_.unlock();
    return false;
}

void LogStream::endLine() {
    write("\r\n");
    writeOut();
    if (failed_) {
        // The bytes of the line that reached the file go again: the file ends on the last line
        // end, and a reader never meets half a line.
        file_->truncate(whole_);
        if (!failing_) unreported_.store(true);
        failing_ = true;
    } else {
        whole_ += lineOut_;
        lineEndOwed_ = false;
        failing_ = false;
        // Written under busy_ only: a plain add, no locked instruction on the line's path.
        linesWritten_.store(linesWritten_.load(std::memory_order_relaxed) + 1,
                            std::memory_order_relaxed);
    }
    lineOut_ = 0;
    busy_.unlock();
}

void LogStream::writeOut() {
    if (used_ != 0 && !failed_) {
        const std::size_t n = file_->write(buffer_, used_);
        lineOut_ += n;
        if (n != used_) failed_ = true;
    }
    used_ = 0;
}

void LogStream::room(std::size_t n) {
    if (kBufferSize - used_ < n) writeOut();
}

void LogStream::writeLong(std::string_view text) {
    while (!text.empty()) {
        room(1);
        const std::size_t n = std::min(text.size(), kBufferSize - used_);
        std::memcpy(buffer_ + used_, text.data(), n);
        used_ += n;
        text.remove_prefix(n);
    }
}

template <class Integer>
void LogStream::writeInteger(Integer v) {
    room(kNumberRoom);
    used_ = static_cast<std::size_t>(std::to_chars(buffer_ + used_, buffer_ + kBufferSize, v).ptr -
                                     buffer_);
}

void LogStream::writeInt(std::int64_t v) {
    writeInteger(v);
}

void LogStream::writeUnsigned(std::uint64_t v) {
    writeInteger(v);
}

namespace {

// A real whose exact value is m / 2^shift with m below 2^53 and shift at most 60, taken apart into
// its whole part and the fraction's numerator over 2^shift. Those are the reals from 2^-8 to
// below 2^53 and zero: the values a log mostly holds. Their digits come from integer arithmetic,
// exactly, so they read as std::to_chars writes them (the exact binary value rounded, ties to
// even); reals outside the range, infinities and NaN are left to std::to_chars.
struct ExactReal {
    bool negative;
    std::uint64_t whole;
    std::uint64_t fraction;
    int shift;

    // The next decimal digit of the fraction; what is left of it stays. Times ten fits 64 bits
    // because the fraction stays below 2^60.
    int nextDigit() {
        fraction *= 10;
        const int digit = static_cast<int>(fraction >> shift);
        fraction &= (std::uint64_t{1} << shift) - 1;
        return digit;
    }

    // Whether the digits written so far, the last of them `last`, round up for what is left of
    // the fraction: more than half a unit of the last digit, or exactly half and `last` odd.
    bool roundsUp(char last) const {
        if (shift == 0) return false;
        const std::uint64_t half = std::uint64_t{1} << (shift - 1);
        return fraction > half || (fraction == half && (last & 1) != 0);
    }
};

bool takeApart(double v, ExactReal& r) {
    std::uint64_t bits;
    std::memcpy(&bits, &v, sizeof bits);
    r.negative = (bits >> 63) != 0;
    const int biased = static_cast<int>(bits >> 52 & 0x7FF);
    std::uint64_t m = bits & ((std::uint64_t{1} << 52) - 1);
    if (biased == 0) {  // zero; the subnormals are left out
        r.whole = r.fraction = 0;
        r.shift = 0;
        return m == 0;
    }
    r.shift = 1075 - biased;
    if (r.shift < 0 || r.shift > 60) return false;
    m |= std::uint64_t{1} << 52;
    r.whole = m >> r.shift;
    r.fraction = m & ((std::uint64_t{1} << r.shift) - 1);
    return true;
}

// Adds one to the last of the digits in [first, end), skipping a point; true when the carry runs
// out of the first digit (all were nines and are zeros now).
bool carry(char* first, char* end) {
    for (char* at = end; at != first;) {
        --at;
        if (*at == '.') continue;
        if (*at != '9') {
            ++*at;
            return false;
        }
        *at = '0';
    }
    return true;
}

char* writeFixed(char* out, ExactReal r, int precision) {
    if (r.negative) *out++ = '-';
    char* const digits = out;
    out = std::to_chars(out, out + 20, r.whole).ptr;
    if (precision > 0) {
        *out++ = '.';
        for (int k = 0; k < precision; ++k) *out++ = static_cast<char>('0' + r.nextDigit());
    }
    if (r.roundsUp(out[-1]) && carry(digits, out)) {
        std::memmove(digits + 1, digits, static_cast<std::size_t>(out - digits));
        *digits = '1';
        ++out;
    }
    return out;
}

char* writeScientific(char* out, ExactReal r, int precision) {
    if (r.negative) *out++ = '-';
    char d[24];  // the precision + 1 digits of the mantissa
    const int count = precision + 1;
    int exponent = 0;
    bool up = false;
    if (r.whole != 0) {
        const int n = static_cast<int>(std::to_chars(d, d + 20, r.whole).ptr - d);
        exponent = n - 1;
        if (n > count) {
            // Digits of the whole part are dropped: the first of them and what follows it decide.
            const char first = d[count];
            if (first != '5') {
                up = first > '5';
            } else {
                bool more = r.fraction != 0;
                for (int k = count + 1; k < n && !more; ++k) more = d[k] != '0';
                up = more || (d[count - 1] & 1) != 0;
            }
        } else {
            for (int k = n; k < count; ++k) d[k] = static_cast<char>('0' + r.nextDigit());
            up = r.roundsUp(d[count - 1]);
        }
    } else if (r.fraction != 0) {
        int digit;
        do {
            digit = r.nextDigit();
            --exponent;
        } while (digit == 0);
        d[0] = static_cast<char>('0' + digit);
        for (int k = 1; k < count; ++k) d[k] = static_cast<char>('0' + r.nextDigit());
        up = r.roundsUp(d[count - 1]);
    } else {
        std::memset(d, '0', static_cast<std::size_t>(count));
    }
    if (up && carry(d, d + count)) {
        d[0] = '1';  // the others are zeros
        ++exponent;
    }
    *out++ = d[0];
    if (precision > 0) {
        *out++ = '.';
        std::memcpy(out, d + 1, static_cast<std::size_t>(precision));
        out += precision;
    }
    *out++ = 'e';
    *out++ = exponent < 0 ? '-' : '+';
    const int e = exponent < 0 ? -exponent : exponent;  // at most 15 here
    *out++ = static_cast<char>('0' + e / 10);
    *out++ = static_cast<char>('0' + e % 10);
    return out;
}

}  // namespace

void LogStream::writeReal(double v) {
    room(kNumberRoom);
    char* const at = buffer_ + used_;
    ExactReal r;
    char* end;
    if (takeApart(v, r)) {
        end = notation_ == Notation::Fixed ? writeFixed(at, r, precision_)
                                           : writeScientific(at, r, precision_);
    } else {
        const auto format =
            notation_ == Notation::Fixed ? std::chars_format::fixed : std::chars_format::scientific;
        end = std::to_chars(at, buffer_ + kBufferSize, v, format, precision_).ptr;
    }
    used_ = static_cast<std::size_t>(end - buffer_);
}
