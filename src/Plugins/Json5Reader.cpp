/*
 * Decodes UTF-8 bytes and turns them into one QJsonValue with a recursive-descent parser. A single
 * cursor moves over the decoded text: skipSpace() steps over whitespace and comments, parseValue()
 * picks a reader by the first character, and objects and arrays call back into it for their
 * contents. A reader leaves the cursor just past what it took, or returns nothing. Callers pass
 * that nothing straight up, so the first syntax mistake ends the parse without a partial result.
 */
#include "Plugins/Json5Reader.h"

#include <QJsonArray>
#include <QJsonObject>
#include <QString>
#include <locale>
#include <sstream>

namespace vorn {

namespace {

// Serves one document() call: the cursor and the failure flag are not reset, so another text needs
// another Parser.
class Parser {
public:
    explicit Parser(const QString& source) : text(source) {}

    // The value must be the whole text. For `1 2` the cursor stops at the 2, short of the end, and
    // the result is nothing; empty text gives nothing too.
    std::optional<QJsonValue> document() {
        skipSpace();
        auto value = parseValue(0);
        if (!value || failed) return std::nullopt;
        skipSpace();
        if (position != text.size()) return std::nullopt;
        return value;
    }

private:
    bool atEnd() const { return position >= text.size(); }
    // Past the end this yields a null character, which matches no bracket, quote or digit, so
    // lookahead needs no bounds check of its own. A U+0000 inside the text looks the same, which
    // is why loops also ask atEnd().
    QChar peek(qsizetype ahead = 0) const { return position + ahead < text.size() ? text[position + ahead] : QChar(); }

    // Loops because whitespace and comments may alternate. A slash that opens no comment is left
    // in place for the caller to refuse.
    void skipSpace() {
        while (!atEnd()) {
            const QChar c = peek();
            // U+FEFF is named separately because isSpace() does not count it as whitespace.
            if (c.isSpace() || c == QChar(0xFEFF)) {
                ++position;
            } else if (c == u'/' && peek(1) == u'/') {
                // Stops on the line terminator itself; the next round takes it as whitespace.
                while (!atEnd() && peek() != u'\n' && peek() != u'\r' && peek() != QChar(0x2028) &&
                       peek() != QChar(0x2029))
                    ++position;
            } else if (c == u'/' && peek(1) == u'*') {
                const qsizetype end = text.indexOf(QStringLiteral("*/"), position + 2);
                if (end < 0) {
                    failed = true;
                    position = text.size();
                    return;
                }
                position = end + 2;
            } else {
                return;
            }
        }
    }

    std::optional<QJsonValue> parseValue(int depth) {
        if (atEnd()) return std::nullopt;
        const QChar c = peek();
        // `depth` containers hold this value; one more may open only within the limit.
        if ((c == u'{' || c == u'[') && depth >= Json5Reader::maximumDepth) return std::nullopt;
        // With the limit at 64, the 64th nested bracket arrives with depth 63 and opens; a 65th
        // arrives with depth 64 and is refused. Plain values are still read at depth 64.
        if (c == u'{') return parseObject(depth + 1);
        if (c == u'[') return parseArray(depth + 1);
        if (c == u'"' || c == u'\'') {
            auto string = parseString();
            if (!string) return std::nullopt;
            return QJsonValue(*string);
        }
        if (c == u'-' || c == u'+' || c == u'.' || c.isDigit() || c == u'I' || c == u'N') return parseNumber();
        for (const auto& [word, value] : {std::pair{"true", QJsonValue(true)}, std::pair{"false", QJsonValue(false)},
                                          std::pair{"null", QJsonValue(QJsonValue::Null)}})
            if (take(QLatin1String(word))) return value;
        return std::nullopt;
    }

    // Matches whole words only: `nullable` is not taken as `null`, because a letter follows. On a
    // mismatch the cursor stays put, so the caller can try the next word.
    bool take(QLatin1String word) {
        if (text.mid(position, word.size()) != word) return false;
        const QChar after = peek(word.size());
        if (after.isLetterOrNumber() || after == u'_' || after == u'$') return false;
        position += word.size();
        return true;
    }

    std::optional<QJsonValue> parseObject(int depth) {
        ++position; // {
        QJsonObject object;
        for (;;) {
            skipSpace();
            // Tested at the top of each round, so `{}` and `{a: 1,}` both end here, while `{,}`
            // fails for want of a key.
            if (peek() == u'}') {
                ++position;
                return object;
            }
            std::optional<QString> key;
            if (peek() == u'"' || peek() == u'\'') key = parseString();
            else key = parseIdentifier();
            if (!key) return std::nullopt;
            skipSpace();
            if (peek() != u':') return std::nullopt;
            ++position;
            skipSpace();
            auto value = parseValue(depth);
            if (!value) return std::nullopt;
            // A repeated key replaces the earlier value: `{a: 1, a: 2}` keeps 2.
            object.insert(*key, *value);
            skipSpace();
            if (peek() == u',') {
                ++position;
                continue;
            }
            if (peek() == u'}') continue;
            return std::nullopt;
        }
    }

    // Works like parseObject(): `[1,]` holds one element, and `[1,,2]` fails because parseValue()
    // finds a comma where a value should start.
    std::optional<QJsonValue> parseArray(int depth) {
        ++position; // [
        QJsonArray array;
        for (;;) {
            skipSpace();
            if (peek() == u']') {
                ++position;
                return array;
            }
            auto value = parseValue(depth);
            if (!value) return std::nullopt;
            array.append(*value);
            skipSpace();
            if (peek() == u',') {
                ++position;
                continue;
            }
            if (peek() == u']') continue;
            return std::nullopt;
        }
    }

    // Digits and combining marks count only after the first character, so `a1` is a key and `1a`
    // is not. Words such as `true` are accepted as keys.
    std::optional<QString> parseIdentifier() {
        QString name;
        while (!atEnd()) {
            const QChar c = peek();
            const bool start = c.isLetter() || c == u'_' || c == u'$';
            if (!(start || (!name.isEmpty() && (c.isDigit() || c.isMark())))) break;
            name.append(c);
            ++position;
        }
        if (name.isEmpty()) return std::nullopt;
        return name;
    }

    static int hexValue(QChar c) {
        const char16_t u = c.unicode();
        if (u >= '0' && u <= '9') return u - '0';
        if (u >= 'a' && u <= 'f') return u - 'a' + 10;
        if (u >= 'A' && u <= 'F') return u - 'A' + 10;
        return -1;
    }

    // Needs exactly `count` digits: `41` gives 4 * 16 + 1 = 65. The largest count used is 4, so
    // the result stays within 0xFFFF.
    std::optional<int> hexDigits(int count) {
        int value = 0;
        for (int i = 0; i < count; ++i) {
            const int digit = hexValue(peek());
            if (digit < 0) return std::nullopt;
            value = value * 16 + digit;
            ++position;
        }
        return value;
    }

    // Only the quote that opened the string closes it, so the other kind may appear unescaped. A
    // bare line feed or carriage return, or the end of the text, makes the string invalid.
    std::optional<QString> parseString() {
        const QChar quote = peek();
        ++position;
        QString result;
        while (!atEnd()) {
            const QChar c = peek();
            ++position;
            if (c == quote) return result;
            if (c == u'\n' || c == u'\r') return std::nullopt;
            if (c != u'\\') {
                result.append(c);
                continue;
            }
            if (atEnd()) return std::nullopt;
            const QChar escaped = peek();
            ++position;
            switch (escaped.unicode()) {
            case 'b': result.append(u'\b'); break;
            case 'f': result.append(u'\f'); break;
            case 'n': result.append(u'\n'); break;
            case 'r': result.append(u'\r'); break;
            case 't': result.append(u'\t'); break;
            case 'v': result.append(u'\v'); break;
            case '0': result.append(QChar(0)); break;
            case 'x': {
                const auto value = hexDigits(2);
                if (!value) return std::nullopt;
                result.append(QChar(*value));
                break;
            }
            // Yields one UTF-16 unit; a character beyond U+FFFF is written as two such escapes,
            // whose units land side by side in the result.
            case 'u': {
                const auto value = hexDigits(4);
                if (!value) return std::nullopt;
                result.append(QChar(char16_t(*value)));
                break;
            }
            case '\r': // a line continuation
                // CR and LF together count as one line break; otherwise the LF would be read next
                // as a bare newline and refused.
                if (peek() == u'\n') ++position;
                break;
            case '\n':
            case 0x2028:
            case 0x2029: break;
            // Covers the escaped quotes, backslash and slash: the character stands for itself.
            default: result.append(escaped); break;
            }
        }
        return std::nullopt;
    }

    std::optional<QJsonValue> parseNumber() {
        double sign = 1;
        if (peek() == u'+' || peek() == u'-') {
            if (peek() == u'-') sign = -1;
            ++position;
        }
        // The sign has been consumed by now and is dropped: `-Infinity` also becomes null.
        if (take(QLatin1String("Infinity"))) return QJsonValue(QJsonValue::Null);
        if (take(QLatin1String("NaN"))) return QJsonValue(QJsonValue::Null);
        if (peek() == u'0' && (peek(1) == u'x' || peek(1) == u'X')) {
            position += 2;
            // Takes the full run of letters and digits, so `0x1G` is refused instead of stopping
            // after the 1. `-0x10` gives -16; a value over 64 bits is refused.
            const qsizetype start = position;
            while (!atEnd() && peek().isLetterOrNumber()) ++position;
            bool ok = false;
            const qulonglong value = text.mid(start, position - start).toULongLong(&ok, 16);
            if (!ok) return std::nullopt;
            return QJsonValue(sign * double(value));
        }
        const qsizetype start = position;
        // A sign inside the number belongs to it only right after the exponent letter: `1e-5` is
        // taken whole, `1-5` stops at the minus.
        while (!atEnd() && (peek().isDigit() || peek() == u'.' || peek() == u'e' || peek() == u'E' ||
                            ((peek() == u'+' || peek() == u'-') && position > start &&
                             (text[position - 1] == u'e' || text[position - 1] == u'E'))))
            ++position;
        // The C locale's reading of the digits, whatever the process locale says.
        std::istringstream digits(text.mid(start, position - start).toStdString());
        digits.imbue(std::locale::classic());
        double value = 0;
        digits >> value;
        // The stream must use up the run: `1.2.3` leaves `.3` unread and is refused, as is a value
        // too large for a double.
        if (digits.fail() || !digits.eof() || position == start) return std::nullopt;
        return QJsonValue(sign * value);
    }

    // A reference, so the string must outlive the parser; parse() holds it in a local for that
    // time.
    const QString& text;
    qsizetype position = 0;
    bool failed = false;
};

} // namespace

std::optional<QJsonValue> Json5Reader::parse(const QByteArray& bytes) {
    // Malformed UTF-8 does not fail here but becomes replacement characters, which are accepted
    // inside strings and comments and are a syntax error elsewhere.
    const QString text = QString::fromUtf8(bytes);
    return Parser(text).document();
}

} // namespace vorn
