#pragma once

#include "Views/Help/HelpChapter.h"

#include <QString>
#include <QStringList>
#include <QWidget>

namespace vorn {

// One chapter of the manual drawn as a column: its title, then sub-headings, paragraphs
// and bullet lists, every text selectable.
class HelpChapterView : public QWidget {
    Q_OBJECT
public:
    struct Block {
        enum class Kind { heading, paragraph, bullets };
        Kind kind;
        QString text;      // heading and paragraph
        QStringList items; // bullets
        bool operator==(const Block& other) const = default;
    };

    explicit HelpChapterView(HelpChapter chapter, QWidget* parent = nullptr);

    const HelpChapter& chapter() const { return shown; }
    QList<Block> blocks() const { return blocks(shown.body); }
    static QList<Block> blocks(const QString& body);

    // The inline markup of one paragraph or bullet item (**strong**, *emphasis*, `code`,
    // [links](https://…)) as a rich-text fragment; everything else is shown as typed.
    static QString inlineText(const QString& text);

private:
    HelpChapter shown;
};

} // namespace vorn
