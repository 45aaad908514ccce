// Reading whole and decimal numbers from edit texts.
#include "recorder/number_reading.h"

#include <cctype>

#include "base/display_text.h"
#include "base/real_reader.h"

namespace {

bool isDigit(char c) {
    return c >= '0' && c <= '9';
}

}  // namespace

std::int32_t readWholeNumber(const std::string& text) {
    return readNumber(text.substr(0, 31));
}

double readDecimalNumber(const std::string& text) {
    const std::string head = text.substr(0, 63);
    // Only the plain decimal form counts: the number's characters are found here, so that
    // readRealPrefix's other forms ("inf", "nan", hexadecimal) read as no number.
    std::size_t p = 0;
    while (p < head.size() && std::isspace(static_cast<unsigned char>(head[p]))) ++p;
    const std::size_t start = p;
    if (p < head.size() && (head[p] == '+' || head[p] == '-')) ++p;
    std::size_t digits = 0;
    while (p < head.size() && isDigit(head[p])) ++p, ++digits;
    if (p < head.size() && head[p] == '.') {
        ++p;
        while (p < head.size() && isDigit(head[p])) ++p, ++digits;
    }
    if (digits == 0) return 0.0;
    if (p < head.size() && (head[p] == 'e' || head[p] == 'E')) {
        std::size_t q = p + 1;
        if (q < head.size() && (head[q] == '+' || head[q] == '-')) ++q;
        if (q < head.size() && isDigit(head[q])) {
            while (q < head.size() && isDigit(head[q])) ++q;
            p = q;
        }
    }
    double v = 0;
    readRealPrefix(head.substr(start, p - start).c_str(), v);
    return v;
}
