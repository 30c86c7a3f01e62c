/*
 * Builds comparison texts for names and puts names in order. fold and key each take a short path
 * for plain ASCII and otherwise work by Unicode code point, where key starts from the folded text
 * and applies the same word rules as its short path. standardLess sorts through a collator kept
 * per thread.
 */
#include "Core/TextTools.h"

#include <QCollator>
#include <QLocale>
#include <QStringView>

namespace vorn::TextTools {

namespace {

// Walks a text by code point: a letter beyond the basic plane is two UTF-16 units,
// and judged by either half alone it is no letter at all.
template <typename Visit> void forEachCodePoint(const QString& text, Visit visit) {
    const qsizetype size = text.size();
    for (qsizetype i = 0; i < size; ++i) {
        const QChar c = text[i];
        // An unpaired surrogate fails this test and is visited as a single unit.
        if (c.isHighSurrogate() && i + 1 < size && text[i + 1].isLowSurrogate()) {
            visit(QChar::surrogateToUcs4(c, text[i + 1]), QStringView(text).sliced(i, 2));
            ++i;
        } else {
            visit(char32_t(c.unicode()), QStringView(text).sliced(i, 1));
        }
    }
}

} // namespace

namespace {
bool isASCII(const QString& text) {
    for (const QChar c : text)
        if (c.unicode() >= 0x80) return false;
    return true;
}
} // namespace

QString fold(const QString& text) {
    // Plain ASCII has nothing to decompose or compose: folding is lower-casing.
    if (isASCII(text)) return text.toLower();
    // Decomposing splits é into e and a combining accent, which the loop below drops as a
    // non-spacing mark. A letter without a decomposition, such as ø, stays as it is.
    const QString decomposed = text.normalized(QString::NormalizationForm_D);
    QString folded;
    folded.reserve(decomposed.size());
    forEachCodePoint(decomposed, [&](char32_t point, QStringView units) {
        if (QChar::category(point) != QChar::Mark_NonSpacing) folded.append(units);
    });
    return folded.toCaseFolded().normalized(QString::NormalizationForm_C);
}

QString key(const QString& text) {
    if (isASCII(text)) {
        QString result;
        result.reserve(text.size());
        bool inWord = false;
        for (const QChar c : text) {
            const char16_t u = c.unicode();
            const bool alphanumeric =
                (u >= 'a' && u <= 'z') || (u >= 'A' && u <= 'Z') || (u >= '0' && u <= '9');
            if (!alphanumeric) {
                inWord = false;
                continue;
            }
            // The blank is written when a word starts, not when one ends, so separators at either
            // end or in a row add nothing: "--AC/DC  Live!" gives "ac dc live", and a text of
            // separators alone gives an empty key.
            if (!inWord && !result.isEmpty()) result.append(QLatin1Char(' '));
            result.append(QChar(u >= 'A' && u <= 'Z' ? u + 32 : u));
            inWord = true;
        }
        return result;
    }
    const QString folded = fold(text);
    QString result;
    result.reserve(folded.size());
    bool inWord = false;
    forEachCodePoint(folded, [&](char32_t point, QStringView units) {
        // Marks that survive fold, such as spacing vowel signs, belong to the word; as separators
        // they would cut it in two.
        if (QChar::isLetterOrNumber(point) || QChar::isMark(point)) {
            if (!inWord && !result.isEmpty()) result.append(QLatin1Char(' '));
            result.append(units);
            inWord = true;
        } else {
            inWord = false;
        }
    });
    return result;
}

QString trimBlanksAndTabs(const QString& text) {
    qsizetype start = 0, end = text.size();
    const auto blank = [](QChar c) { return c == u' ' || c == u'\t'; };
    while (start < end && blank(text[start])) ++start;
    while (end > start && blank(text[end - 1])) --end;
    // A text of blanks alone leaves start equal to end, which gives an empty text.
    return text.mid(start, end - start);
}

const QCollator& standardOrder() {
    // The locale is read at a thread's first call; a later change of the default locale does not
    // reach that thread's collator.
    thread_local const QCollator collator = [] {
        // Qt's collator ignores the numeric mode under the C locale; the root order keeps it.
        QCollator c{QLocale().language() == QLocale::C ? QLocale(QLocale::English) : QLocale()};
        c.setCaseSensitivity(Qt::CaseInsensitive);
        c.setNumericMode(true);
        return c;
    }();
    return collator;
}

bool standardLess(const QString& a, const QString& b) {
    const int order = standardOrder().compare(a, b);
    // On a tie the UTF-16 units decide: "Rock" comes before "rock", as R (0x52) is below r (0x72).
    return order != 0 ? order < 0 : a < b;
}

} // namespace vorn::TextTools
