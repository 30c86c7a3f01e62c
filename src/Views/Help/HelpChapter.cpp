/*
 * Turns the manual's file for a language into a list of chapters. A call to chapters() works out
 * the path, looks in a cache shared by its callers and, on a miss, runs parse(), which reads and
 * decodes the file and hands the text to parseText(). A file that can't be opened, read or decoded
 * gives one placeholder chapter, which is cached like any other result.
 */
#include "Views/Help/HelpChapter.h"

#include "Core/AppLanguage.h"
#include "Core/PathRoots.h"

#include <QFile>
#include <QHash>
#include <QStringDecoder>

namespace vorn {

namespace {

bool endsLine(QChar c) {
    switch (c.unicode()) {
    case 0x0A: case 0x0B: case 0x0C: case 0x0D: case 0x85: case 0x2028: case 0x2029:
        return true;
    default:
        return false;
    }
}

QList<HelpChapter> notFound() {
    return {HelpChapter{QStringLiteral("Vorn Playout"), L("De handleiding is niet gevonden in de app.")}};
}

} // namespace

// What follows the last line ending is added too, so the result has at least one element: empty
// text gives one empty line.
QStringList HelpChapter::splitLines(const QString& text) {
    QStringList lines;
    qsizetype start = 0;
    for (qsizetype i = 0; i < text.size(); ++i) {
        if (!endsLine(text.at(i))) continue;
        lines.push_back(text.mid(start, i - start));
        start = i + 1;
    }
    lines.push_back(text.mid(start));
    return lines;
}

QString HelpChapter::resourcePath(const QString& code) {
    const QString name = code == QLatin1String("en") ? QStringLiteral("help-en") : QStringLiteral("help-nl");
    return PathRoots::resources() + QStringLiteral("/manual/") + name + QStringLiteral(".md");
}

QList<HelpChapter> HelpChapter::parse(const QString& code) {
    QFile file(resourcePath(code));
    if (!file.open(QIODevice::ReadOnly)) return notFound();
    const QByteArray bytes = file.readAll();
    if (file.error() != QFileDevice::NoError) return notFound();
    // Stateless makes a multi-byte character cut off at the end of the file count as an error. The
    // conversion to QString does the decoding, so hasError() is asked only after it.
    QStringDecoder decoder(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    const QString text = decoder.decode(bytes);
    if (decoder.hasError()) return notFound();
    return parseText(text);
}

// A "## " line doesn't match "# " and stays in the body. Text without a chapter line gives an
// empty list, not the placeholder.
QList<HelpChapter> HelpChapter::parseText(const QString& text) {
    QList<HelpChapter> result;
    std::optional<QString> title;
    QStringList collected;
    for (const QString& line : splitLines(text)) {
        if (line.startsWith(QLatin1String("# "))) {
            if (title) result.push_back({*title, collected.join(QLatin1Char('\n'))});
            title = line.mid(2);
            collected.clear(); // also what stood above the first chapter
        } else {
            collected.push_back(line);
        }
    }
    if (title) result.push_back({*title, collected.join(QLatin1Char('\n'))});
    return result;
}

// Keyed by the file read, not by the code: in a run the resources root never moves, so
// each language is still read once, and a second root (a test's own folder) is read afresh.
const QList<HelpChapter>& HelpChapter::chapters(const QString& code) {
    static QHash<QString, QList<HelpChapter>> cache;
    const QString path = resourcePath(code);
    auto found = cache.find(path);
    if (found == cache.end()) found = cache.insert(path, parse(code));
    return *found;
}

} // namespace vorn
