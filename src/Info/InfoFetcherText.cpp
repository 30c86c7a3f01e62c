// The pure text functions of the lookup: title and artist clean-up, dates, shortening,
// label and region names.
#include "Info/InfoFetcher.h"

#include "Info/LooseJson.h"

#include <QLocale>
#include <QRegularExpression>
#include <QTextBoundaryFinder>
#include <unicode/locid.h>
#include <unicode/unistr.h>

namespace vorn {

namespace {

// With Unicode properties on, \s in the patterns also matches non-ASCII blanks such as the
// no-break space.
constexpr auto unicode = QRegularExpression::UseUnicodePropertiesOption;
constexpr auto unicodeIgnoringCase =
    QRegularExpression::UseUnicodePropertiesOption | QRegularExpression::CaseInsensitiveOption;

// Blanks, tabs and the other space separators; line breaks are not trimmed.
bool isTrimmedSpace(QChar c) { return c == QLatin1Char('\t') || c.category() == QChar::Separator_Space; }

QString trimSpaces(const QString& text) {
    qsizetype start = 0;
    qsizetype end = text.size();
    while (start < end && isTrimmedSpace(text[start])) ++start;
    while (end > start && isTrimmedSpace(text[end - 1])) --end;
    return text.mid(start, end - start);
}

// Accepts ASCII digits only and refuses an empty text, so signs, blanks and digits of other
// scripts never reach toInt().
bool isDecimal(const QString& text) {
    if (text.isEmpty()) return false;
    for (const QChar c : text)
        if (c < QLatin1Char('0') || c > QLatin1Char('9')) return false;
    return true;
}

// Digits as a number without leading zeros; texts too long for a number keep their digits.
QString withoutLeadingZeros(const QString& digits) {
    // The last digit is never dropped: "0476" becomes "476" and "0000" becomes "0".
    qsizetype first = 0;
    while (first + 1 < digits.size() && digits[first] == QLatin1Char('0')) ++first;
    return digits.mid(first);
}

// A version note after a title separator: a word of the list, or only numbers and blanks.
bool isVersionTail(const QString& tail) {
    // Words match anywhere in the tail, so "Remix" counts through "mix". An empty tail passes the
    // number check as well, which lets a dangling separator be cut off.
    const QString lower = tail.toLower();
    for (const QString& word : InfoFetcher::versionWords())
        if (lower.contains(word)) return true;
    for (const QChar c : tail)
        if (!c.isNumber() && c != QLatin1Char(' ')) return false;
    return true;
}

QString monthName(int month, const QString& lang) {
    // A language other than German or English falls back to Dutch, as in wikiLangs and regionName.
    const QString code = lang == QLatin1String("de") || lang == QLatin1String("en") ? lang : QStringLiteral("nl");
    return QLocale(code).monthName(month, QLocale::LongFormat);
}

// A bare year reads "in 1950" in Dutch and English, but just "1950" in German.
QString yearForm(const QString& year, const QString& lang) {
    return lang == QLatin1String("de") ? year : QStringLiteral("in ") + year;
}

} // namespace

// Entries must be lower case, because isVersionTail looks for them in a lower-cased tail.
const QStringList& InfoFetcher::versionWords() {
    static const QStringList words{
        QStringLiteral("remaster"), QStringLiteral("remastered"), QStringLiteral("edit"),
        QStringLiteral("version"),  QStringLiteral("versie"),     QStringLiteral("mix"),
        QStringLiteral("single"),   QStringLiteral("radio"),      QStringLiteral("mono"),
        QStringLiteral("stereo"),   QStringLiteral("live"),       QStringLiteral("demo"),
        QStringLiteral("bonus"),    QStringLiteral("deluxe"),     QStringLiteral("original"),
        QStringLiteral("extended"), QStringLiteral("album"),      QStringLiteral("re-recorded"),
        QStringLiteral("anniversary"), QStringLiteral("explicit"), QStringLiteral("clean")};
    return words;
}

const QStringList& InfoFetcher::compilationWords() {
    static const QStringList words{QStringLiteral("greatest"),   QStringLiteral("hits"),
                                   QStringLiteral("best of"),    QStringLiteral("collection"),
                                   QStringLiteral("anthology"),  QStringLiteral("essential"),
                                   QStringLiteral("gold")};
    return words;
}

// Strips brackets first, then version tails, then guests. "Song feat. Guest (Live) - Remastered
// 2011" becomes "Song feat. Guest - Remastered 2011", then "Song feat. Guest", then "Song".
QString InfoFetcher::cleanTitle(const QString& title) {
    static const QRegularExpression bracketed(QStringLiteral(R"(\s*[\(\[][^\)\]]*[\)\]])"), unicode);
    static const QRegularExpression featuring(QStringLiteral(R"(\s+(feat\.?|ft\.?|featuring)\s+.*$)"),
                                              unicodeIgnoringCase);
    QString text = title;
    // Each pass removes at least the two brackets, so the loop ends; an opening bracket that is
    // never closed stays in the title.
    for (;;) {
        const QRegularExpressionMatch match = bracketed.match(text);
        if (!match.hasMatch()) break;
        text.remove(match.capturedStart(), match.capturedLength());
    }
    for (const QString& separator : {QStringLiteral(" - "), QStringLiteral(" – "), QStringLiteral(" — ")}) {
        // Only the part after the last separator is tested, so "A - B - Live" becomes "A - B", and
        // "A - B" stays whole. Each kind of dash works on what the one before it left.
        const qsizetype at = text.lastIndexOf(separator);
        if (at >= 0 && isVersionTail(text.mid(at + separator.size()))) text.truncate(at);
    }
    if (const QRegularExpressionMatch match = featuring.match(text); match.hasMatch())
        text.remove(match.capturedStart(), match.capturedLength());
    text = trimSpaces(text);
    // A title that is nothing but a bracketed part, such as "(Intro)", would end up empty, so it
    // is returned unchanged.
    return text.isEmpty() ? title : text;
}

QString InfoFetcher::mainArtist(const QString& artist) {
    // The guest word needs blanks on both sides, so a name that ends in "X" is kept, while "A x B"
    // is cut to "A".
    static const QRegularExpression guests(
        QStringLiteral(R"(\s+(feat\.?|ft\.?|featuring|with|vs\.?|x)\s+.*$)"), unicodeIgnoringCase);
    QString text = artist;
    if (const QRegularExpressionMatch match = guests.match(text); match.hasMatch())
        text.remove(match.capturedStart(), match.capturedLength());
    for (const QString& separator : {QStringLiteral(" & "), QStringLiteral(", "), QStringLiteral(" and "),
                                    QStringLiteral(" en "), QStringLiteral(" + "), QStringLiteral(" / ")}) {
        // The order of the list decides, not the position in the text, and only one cut is made:
        // "A, B & C" is cut at " & " and becomes "A, B".
        const qsizetype at = text.indexOf(separator, 0, Qt::CaseInsensitive);
        if (at >= 0) {
            text.truncate(at);
            break;
        }
    }
    text = trimSpaces(text);
    // A name that starts with a separator, such as " & B", is cut to nothing and therefore comes
    // back as given.
    return text.isEmpty() ? artist : text;
}

// Takes the date part and falls back to the year when a finer part is unusable.
// "+1950-03-12T00:00:00Z" at precision 11 gives "12 March 1950" in English and "12. März 1950" in
// German; at 10 it gives "March 1950", at 9 "in 1950". A text without three parts or with a
// non-numeric year gives nothing.
std::optional<QString> InfoFetcher::formatDate(const QString& time, int precision, const QString& lang) {
    QString value = time;
    if (value.startsWith(QLatin1Char('+')) || value.startsWith(QLatin1Char('-'))) value.remove(0, 1);
    const QStringList pieces = value.left(10).split(QLatin1Char('-'), Qt::SkipEmptyParts);
    if (pieces.size() != 3 || !isDecimal(pieces[0])) return std::nullopt;
    const QString year = withoutLeadingZeros(pieces[0]);
    // Zero stands for no usable month, which covers "00" as well as 13 and above; monthName must
    // not be asked for those.
    const auto month = [&]() -> int {
        if (!isDecimal(pieces[1])) return 0;
        const int number = pieces[1].toInt();
        return number >= 1 && number <= 12 ? number : 0;
    };
    if (precision >= 11) {
        const int m = month();
        // A day of "00" drops the whole date to the year, even when the month is known. The day is
        // not checked against the length of the month.
        if (m > 0 && isDecimal(pieces[2]) && pieces[2].toInt() >= 1) {
            const QString day = QString::number(pieces[2].toInt());
            const QString separator = lang == QLatin1String("de") ? QStringLiteral(". ") : QStringLiteral(" ");
            return day + separator + monthName(m, lang) + QLatin1Char(' ') + year;
        }
        return yearForm(year, lang);
    }
    if (precision == 10) {
        if (const int m = month(); m > 0) return monthName(m, lang) + QLatin1Char(' ') + year;
    }
    return yearForm(year, lang);
}

// Counts grapheme clusters, so a cut never splits a surrogate pair or parts a letter from its
// combining accent. Counting stops one past the limit, which is enough to know that the text is
// too long.
QString InfoFetcher::shorten(const QString& text, int max) {
    QTextBoundaryFinder graphemes(QTextBoundaryFinder::Grapheme, text);
    int count = 0;
    qsizetype cut = 0;
    while (graphemes.toNextBoundary() >= 0) {
        ++count;
        // Remembers where the last character that fits ends; the loop must still go one further to
        // learn whether anything follows.
        if (count == max) cut = graphemes.position();
        if (count > max) break;
    }
    if (count <= max) return text;
    const QString head = text.left(cut);
    // With "One. Two. Three" and a limit of 12 the head is "One. Two. Th"; the last ". " is at 8,
    // so the result is "One. Two." with its full stop put back. A head without a sentence end gets
    // an ellipsis.
    const qsizetype sentence = head.lastIndexOf(QLatin1String(". "));
    if (sentence >= 0) return head.left(sentence) + QLatin1Char('.');
    return head + QChar(0x2026);
}

// Languages in order of preference, the requested one first; label() takes the first that has a
// value.
QStringList InfoFetcher::wikiLangs(const QString& lang) {
    if (lang == QLatin1String("de")) return {QStringLiteral("de"), QStringLiteral("en"), QStringLiteral("nl")};
    if (lang == QLatin1String("en")) return {QStringLiteral("en"), QStringLiteral("nl")};
    return {QStringLiteral("nl"), QStringLiteral("en")};
}

// A language whose entry or value is missing passes the search on to the next one, so the label
// may be in another language than the one asked for.
std::optional<QString> InfoFetcher::label(const std::optional<QJsonObject>& labels, const QString& lang) {
    if (!labels) return std::nullopt;
    for (const QString& code : wikiLangs(lang))
        if (const auto entry = LooseJson::object(*labels, code))
            if (const auto value = LooseJson::string(*entry, QStringLiteral("value"))) return value;
    return std::nullopt;
}

std::optional<QString> InfoFetcher::regionName(const QString& code, const QString& lang) {
    static const QRegularExpression twoLetters(QRegularExpression::anchoredPattern(QStringLiteral("[A-Za-z]{2}")));
    // Other forms are refused before ICU sees them, so the code is plain ASCII from here on.
    if (!twoLetters.match(code).hasMatch()) return std::nullopt;
    const QByteArray region = code.toUpper().toLatin1();
    const QByteArray language =
        (lang == QLatin1String("de") || lang == QLatin1String("en") ? lang : QStringLiteral("nl")).toLatin1();
    icu::UnicodeString name;
    icu::Locale("", region.constData()).getDisplayCountry(icu::Locale(language.constData()), name);
    // ICU and Qt both hold UTF-16, so the buffer can be copied as it is; the length is passed
    // because the buffer need not end in a zero.
    const QString text(reinterpret_cast<const QChar*>(name.getBuffer()), name.length());
    // Without locale data for the region the code itself comes back.
    if (text.isEmpty() || text.compare(QString::fromLatin1(region), Qt::CaseInsensitive) == 0) return std::nullopt;
    return text;
}

QString InfoFetcher::escapeQueryValue(const QString& text) {
    QString escaped = text;
    // Backslashes must be doubled before quotes are escaped. The other way round, the backslash
    // put before a quote would be doubled too, and the quote would end the query value early.
    escaped.replace(QLatin1Char('\\'), QLatin1String("\\\\"));
    escaped.replace(QLatin1Char('"'), QLatin1String("\\\""));
    return escaped;
}

bool InfoFetcher::isArtistID(const QString& text) {
    // The pattern is anchored at both ends, so an identifier with anything before or after it is
    // refused, a trailing line break included.
    static const QRegularExpression uuid(QRegularExpression::anchoredPattern(
        QStringLiteral("[0-9A-Fa-f]{8}-[0-9A-Fa-f]{4}-[0-9A-Fa-f]{4}-[0-9A-Fa-f]{4}-[0-9A-Fa-f]{12}")));
    return uuid.match(text).hasMatch();
}

bool InfoFetcher::isItemID(const QString& text) {
    // Takes a capital Q and at least one ASCII digit: "Q42" passes, while "q42" and "Q" alone do
    // not.
    static const QRegularExpression item(QRegularExpression::anchoredPattern(QStringLiteral("Q[0-9]+")));
    return item.match(text).hasMatch();
}

} // namespace vorn
