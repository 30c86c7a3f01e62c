#pragma once

#include <QList>
#include <QString>
#include <QStringList>

namespace vorn {

// One chapter of the built-in manual. The manual is "manual/help-<nl|en>.md" among the
// program's data files: UTF-8, a chapter at every line that starts with "# ".
struct HelpChapter {
    QString title;
    QString body; // the chapter's lines joined with "\n", without its title line

    // The chapters for a language code, its file read at most once per run (main thread).
    static const QList<HelpChapter>& chapters(const QString& code);
    // Reads and parses the file for the code; the one not-found chapter when it is missing.
    static QList<HelpChapter> parse(const QString& code);
    static QList<HelpChapter> parseText(const QString& text);
    static QString resourcePath(const QString& code);

    // Every line ending the manual knows ends a line on its own (CR LF gives an empty line).
    static QStringList splitLines(const QString& text);

    bool operator==(const HelpChapter& other) const = default;
};

} // namespace vorn
