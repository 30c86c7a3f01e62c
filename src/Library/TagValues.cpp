// The tag record and the rules every tag reader normalises its texts with.
#include "Library/TagReader.h"

#include <cmath>

namespace vorn::TagReader {

namespace {

// Writes only into an empty field, so a value once set is not replaced, and an absent other leaves
// the field as it was.
template <typename T> void takeIfAbsent(std::optional<T>& field, const std::optional<T>& other) {
    if (!field && other) field = other;
}

// QChar::isDigit would also accept the digits of other scripts; this range test limits the year,
// tempo and genre number rules to 0 to 9.
bool isASCIIDigit(QChar c) { return c >= QLatin1Char('0') && c <= QLatin1Char('9'); }

// Where the run of ASCII digits that starts at from ends.
qsizetype digitRunEnd(const QString& text, qsizetype from) {
    while (from < text.size() && isASCIIDigit(text[from])) ++from;
    // Equals the from passed in when no digit stands there, so callers can read an empty run from
    // end == start.
    return from;
}

// A whole decimal integer: an optional sign, ASCII digits only, within 64 bits.
std::optional<qint64> wholeInteger(const QString& text) {
    qsizetype start = 0;
    if (!text.isEmpty() && (text[0] == QLatin1Char('+') || text[0] == QLatin1Char('-'))) start = 1;
    // Catches both an empty text and a sign with nothing after it.
    if (start == text.size()) return std::nullopt;
    // Checked before the conversion because toLongLong tolerates white space around the number,
    // which this rule does not.
    if (digitRunEnd(text, start) != text.size()) return std::nullopt;
    bool ok = false;
    const qint64 value = text.toLongLong(&ok);
    // Here only a number beyond 64 bits can still fail. cleanGenre then keeps such a run of digits
    // as ordinary text.
    if (!ok) return std::nullopt;
    return value;
}

std::optional<QString> genreAt(qint64 index) {
    // The range is tested on the 64-bit value, before the narrowing to int: 4294967296 would
    // otherwise wrap to 0 and come out as Blues.
    if (index < 0 || index >= id3Genres().size()) return std::nullopt;
    return id3Genres()[int(index)];
}

} // namespace

// Each field is decided on its own, so a combined record can hold the title of one source and the
// year of another.
void Tags::fillIn(const Tags& other) {
    takeIfAbsent(title, other.title);
    takeIfAbsent(artist, other.artist);
    takeIfAbsent(album, other.album);
    takeIfAbsent(genre, other.genre);
    takeIfAbsent(year, other.year);
    takeIfAbsent(bpm, other.bpm);
}

QString trimBlanks(const QString& text) {
    auto isBlank = [](QChar c) {
        // isSpace also covers line breaks, so these are excluded one by one. A line break stops
        // the trimming: blanks behind it, seen from that end, stay.
        return c.isSpace() && c != QLatin1Char('\n') && c != QLatin1Char('\r') && c != QChar(0x2028) &&
               c != QChar(0x2029) && c != QChar(0x0085) && c != QChar(0x000B) && c != QChar(0x000C);
    };
    qsizetype begin = 0, end = text.size();
    while (begin < end && isBlank(text[begin])) ++begin;
    while (end > begin && isBlank(text[end - 1])) --end;
    return text.mid(begin, end - begin);
}

const QStringList& id3Genres() {
    // The position in the list is the genre number genreAt looks up (17 is Rock), so inserting,
    // removing or reordering names changes what numeric tags mean. Built once, at the first call.
    static const QStringList names{"Blues",
                                   "Classic Rock",
                                   "Country",
                                   "Dance",
                                   "Disco",
                                   "Funk",
                                   "Grunge",
                                   "Hip-Hop",
                                   "Jazz",
                                   "Metal",
                                   "New Age",
                                   "Oldies",
                                   "Other",
                                   "Pop",
                                   "R&B",
                                   "Rap",
                                   "Reggae",
                                   "Rock",
                                   "Techno",
                                   "Industrial",
                                   "Alternative",
                                   "Ska",
                                   "Death Metal",
                                   "Pranks",
                                   "Soundtrack",
                                   "Euro-Techno",
                                   "Ambient",
                                   "Trip-Hop",
                                   "Vocal",
                                   "Jazz+Funk",
                                   "Fusion",
                                   "Trance",
                                   "Classical",
                                   "Instrumental",
                                   "Acid",
                                   "House",
                                   "Game",
                                   "Sound Clip",
                                   "Gospel",
                                   "Noise",
                                   "Alternative Rock",
                                   "Bass",
                                   "Soul",
                                   "Punk",
                                   "Space",
                                   "Meditative",
                                   "Instrumental Pop",
                                   "Instrumental Rock",
                                   "Ethnic",
                                   "Gothic",
                                   "Darkwave",
                                   "Techno-Industrial",
                                   "Electronic",
                                   "Pop-Folk",
                                   "Eurodance",
                                   "Dream",
                                   "Southern Rock",
                                   "Comedy",
                                   "Cult",
                                   "Gangsta",
                                   "Top 40",
                                   "Christian Rap",
                                   "Pop/Funk",
                                   "Jungle",
                                   "Native American",
                                   "Cabaret",
                                   "New Wave",
                                   "Psychedelic",
                                   "Rave",
                                   "Showtunes",
                                   "Trailer",
                                   "Lo-Fi",
                                   "Tribal",
                                   "Acid Punk",
                                   "Acid Jazz",
                                   "Polka",
                                   "Retro",
                                   "Musical",
                                   "Rock & Roll",
                                   "Hard Rock"};
    return names;
}

std::optional<QString> cleanGenre(const QString& raw) {
    // Unlike trimBlanks this also drops line breaks, so a bracketed or bare number is recognised
    // behind them.
    QString s = raw.trimmed();
    if (s.startsWith(QLatin1Char('('))) {
        const qsizetype close = s.indexOf(QLatin1Char(')'));
        if (close > 0) {
            const QString code = s.mid(1, close - 1);
            const QString rest = trimBlanks(s.mid(close + 1));
            if (!rest.isEmpty()) {
                // Text after the bracket wins over the code inside it: "(17)Hard Rock" gives "Hard
                // Rock". The remainder still passes the number test below, so "(4)17" gives Rock.
                s = rest;
            } else if (const auto index = wholeInteger(code)) {
                // A bracketed number outside the list, such as "(200)", ends as absent here
                // instead of being kept as text. A code that is no number, as in "(RX)", falls
                // through and stays whole.
                return genreAt(*index);
            }
        }
    }
    // A bare number is a list index as well: "17" gives Rock, "80" gives nothing.
    if (const auto index = wholeInteger(s)) return genreAt(*index);
    // A NUL separates the values of a multi-value text: "Rock", NUL, "Pop" becomes "Rock / Pop".
    s.replace(QChar(0), QStringLiteral(" / "));
    s = trimBlanks(s);
    if (s.isEmpty()) return std::nullopt;
    return s;
}

// Takes the first four digits of the first run of at least four: "2024-05-01" and "20240501" both
// give "2024".
std::optional<QString> fourDigitYear(const QString& text) {
    for (qsizetype start = 0; start + 4 <= text.size(); ++start) {
        const qsizetype end = digitRunEnd(text, start);
        if (end - start >= 4) return text.mid(start, 4);
        // The loop's ++start then steps over the character that ended the run. In "12/1999" the
        // run ends at 2, the search resumes at 3 and finds "1999".
        start = end; // no run of four starts inside a shorter one
    }
    return std::nullopt;
}

// The first number in the text, with a decimal comma read as a point.
std::optional<double> bpmValue(const QString& text) {
    qsizetype start = 0;
    while (start < text.size() && !isASCIIDigit(text[start])) ++start;
    if (start == text.size()) return std::nullopt;
    qsizetype end = digitRunEnd(text, start);
    // The separator counts only with a digit behind it: "128,5 BPM" reads as 128,5 but "120." as
    // 120. The size test comes first so that text[end + 1] exists.
    if (end + 1 < text.size() && (text[end] == QLatin1Char('.') || text[end] == QLatin1Char(',')) &&
        isASCIIDigit(text[end + 1]))
        end = digitRunEnd(text, end + 1);
    QString number = text.mid(start, end - start);
    number.replace(QLatin1Char(','), QLatin1Char('.'));
    bool ok = false;
    const double value = number.toDouble(&ok);
    // Tested before rounding, so 39.96 is refused although it would round to 40.0. A first number
    // out of range ends the search; later numbers in the text are not tried.
    if (!ok || !(value >= 40.0 && value <= 250.0)) return std::nullopt;
    // One decimal: 127.96 becomes 1279.6, then 1280, then 128.0.
    return std::round(value * 10.0) / 10.0;
}

} // namespace vorn::TagReader
