// Rows of COPY text: numbers written shortest and exact, texts escaped twice inside arrays (for the
// array's quotes, then for COPY).
#include "copy_rows.h"

#include <charconv>
#include <cmath>

namespace {

// 1,048,576 bytes. The size is checked only at the end of a row, so a piece holds whole rows and
// may exceed this by part of the last one.
constexpr std::size_t kPiece = 1 << 20;

// NaN and the infinities are spelled out as PostgreSQL names them. Other values use to_chars'
// shortest form that reads back as the same double, at most 24 characters.
void appendReal(std::string& out, double v) {
    if (std::isnan(v)) {
        out += "NaN";
    } else if (std::isinf(v)) {
        out += v < 0 ? "-Infinity" : "Infinity";
    } else {
        char text[32];
        const auto end = std::to_chars(text, text + sizeof text, v).ptr;
        out.append(text, end);
    }
}

}  // namespace

void CopyRows::separate() {
    if (rowStarted_) buffer_ += '\t';
    rowStarted_ = true;
}

// Escaping the backslash also keeps a text that reads \N from being taken for NULL: it is sent as
// \\N. Raw tabs or line ends would split the column or the row.
void CopyRows::escaped(std::string_view v) {
    for (const char c : v) {
        switch (c) {
            case '\\':
                buffer_ += "\\\\";
                break;
            case '\t':
                buffer_ += "\\t";
                break;
            case '\n':
                buffer_ += "\\n";
                break;
            case '\r':
                buffer_ += "\\r";
                break;
            default:
                buffer_ += c;
        }
    }
}

void CopyRows::number(long long v) {
    separate();
    char text[24];
    const auto end = std::to_chars(text, text + sizeof text, v).ptr;
    buffer_.append(text, end);
}

void CopyRows::real(double v) {
    separate();
    appendReal(buffer_, v);
}

void CopyRows::text(std::string_view v) {
    separate();
    escaped(v);
}

void CopyRows::null() {
    separate();
    buffer_ += "\\N";
}

// The whole array is one column, so the tab is written once here and the elements are parted by
// commas.
void CopyRows::beginArray() {
    separate();
    buffer_ += '{';
    firstElement_ = true;
}

void CopyRows::separateElement() {
    if (!firstElement_) buffer_ += ',';
    firstElement_ = false;
}

void CopyRows::arrayReal(double v) {
    separateElement();
    appendReal(buffer_, v);
}

void CopyRows::arrayText(std::string_view v) {
    separateElement();
    // Quoted, with the array's backslash before a quote or a backslash.
    std::string element = "\"";
    // The value a"b becomes "a\"b" here and "a\\"b" after escaped(); COPY removes one layer and
    // the array parser the other. The quotes also keep commas, braces, an empty text or the word
    // NULL as plain content.
    for (const char c : v) {
        if (c == '"' || c == '\\') element += '\\';
        element += c;
    }
    element += '"';
    escaped(element);
}

void CopyRows::arrayNull() {
    separateElement();
    buffer_ += "NULL";
}

void CopyRows::endArray() {
    buffer_ += '}';
}

bool CopyRows::endRow() {
    buffer_ += '\n';
    rowStarted_ = false;
    if (buffer_.size() < kPiece) return true;
    return flush();
}

bool CopyRows::flush() {
    if (buffer_.empty()) return true;
    const bool good = db_.put(buffer_);
    // Cleared even when put failed, so the rows are not kept for another try.
    buffer_.clear();
    return good;
}

void copyValues(CopyRows& copy, const std::vector<LogValue>& values,
                const std::vector<LogField>& fields) {
    // Set when at least one field has no number. Values 1.5 and abc give {1.5,NULL} and then
    // {NULL,"abc"}; both arrays have one element per field, so positions match.
    bool texts = false;
    copy.beginArray();
    for (const LogField& f : fields) {
        double v = 0;
        if (fieldNumber(values[static_cast<std::size_t>(f.column)], f, v)) {
            copy.arrayReal(v);
        } else {
            copy.arrayNull();
            texts = true;
        }
    }
    copy.endArray();
    if (!texts) {
        copy.null();
        return;
    }
    copy.beginArray();
    for (const LogField& f : fields) {
        double v = 0;
        const LogValue& value = values[static_cast<std::size_t>(f.column)];
        if (fieldNumber(value, f, v))
            copy.arrayNull();
        else
            copy.arrayText(fieldText(value, f));
    }
    copy.endArray();
}
