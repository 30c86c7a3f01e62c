/*
 * Turns text into numbers without regard to the user's locale, and gives nothing when any part of
 * the text is left unread. Integers are read digit by digit, floating-point text goes to strtod_l
 * after a check of its characters, and doubles become integers only after a range check.
 */
#include "Traffic/FeedNumbers.h"

#include <clocale>
#include <cmath>
#include <cstdlib>
#include <limits>
#include <locale.h>
#include <vector>

namespace vorn::FeedNumbers {

namespace {

locale_t posixLocale() {
    static const locale_t locale = newlocale(LC_ALL_MASK, "C", locale_t(nullptr));
    return locale;
}

} // namespace

std::optional<qint64> decimalInteger(QStringView text) {
    qsizetype at = 0;
    bool negative = false;
    if (at < text.size() && (text[at] == u'+' || text[at] == u'-')) {
        negative = text[at] == u'-';
        ++at;
    }
    if (at == text.size()) return std::nullopt;
    // Gathered as a negative number, whose range reaches one further than the positive one.
    qint64 value = 0;
    constexpr qint64 lowest = std::numeric_limits<qint64>::min();
    for (; at < text.size(); ++at) {
        const char16_t c = text[at].unicode();
        if (c < u'0' || c > u'9') return std::nullopt;
        const int digit = int(c - u'0');
        // Tests before multiplying, as signed overflow is undefined. After -922337203685477580 a
        // digit 8 still fits and reaches the lowest value exactly; a 9 is refused.
        if (value < (lowest + digit) / 10) return std::nullopt;
        value = value * 10 - digit;
    }
    if (!negative) {
        // The lowest value has no positive counterpart, so negating it would overflow.
        if (value == lowest) return std::nullopt;
        value = -value;
    }
    return value;
}

std::optional<double> number(QStringView text) {
    if (text.isEmpty()) return std::nullopt;
    // Only ASCII can be part of a number; strtod needs a terminated byte string.
    char small[64];
    std::vector<char> large;
    char* bytes = small;
    if (text.size() >= qsizetype(sizeof small)) {
        large.resize(size_t(text.size()) + 1);
        bytes = large.data();
    }
    for (qsizetype i = 0; i < text.size(); ++i) {
        const char16_t c = text[i].unicode();
        // The cast below would drop the high byte and turn U+0131 into the digit 1.
        if (c == 0 || c > 0x7F) return std::nullopt;
        bytes[i] = char(c);
    }
    bytes[text.size()] = '\0';
    // strtod skips leading white space by itself, which the check of `end` would not notice.
    if (bytes[0] == ' ' || (bytes[0] >= '\t' && bytes[0] <= '\r')) return std::nullopt;
    char* end = nullptr;
    const double value = strtod_l(bytes, &end, posixLocale());
    if (end != bytes + text.size()) return std::nullopt;
    return value;
}

std::optional<qint64> roundedInteger(double value) {
    if (!std::isfinite(value)) return std::nullopt;
    const double rounded = std::round(value);
    // 2^63 is exactly representable; every double below it converts without overflow.
    constexpr double limit = 9223372036854775808.0;
    // The bounds differ on purpose: -2^63 itself fits, 2^63 does not.
    if (rounded >= limit || rounded < -limit) return std::nullopt;
    return qint64(rounded);
}

} // namespace vorn::FeedNumbers
