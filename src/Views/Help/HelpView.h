#pragma once

#include "Views/Help/HelpChapter.h"

#include <QList>
#include <QPair>
#include <QWidget>
#include <optional>

class QLabel;
class QLineEdit;
class QListWidget;
class QScrollArea;
class QSplitter;
class QStackedWidget;

namespace vorn {

// The manual window's content: a searchable list of chapters beside the chosen chapter.
// Built for the interface language in force; a language change builds it anew.
class HelpView : public QWidget {
    Q_OBJECT
public:
    using Entry = QPair<int, HelpChapter>; // index in the full chapter list, chapter

    explicit HelpView(QWidget* parent = nullptr);

    const QList<HelpChapter>& chapters() const;
    QList<Entry> visible() const { return visibleChapters(chapters(), searchText); }
    static QList<Entry> visibleChapters(const QList<HelpChapter>& chapters, const QString& query);
    // The selection after the search changed: kept while visible, else the first visible
    // chapter; unchanged when nothing is visible.
    static std::optional<int> selectionAfterSearch(const QList<Entry>& visible, std::optional<int> selection);

    std::optional<int> selection() const { return selected; }
    QString query() const { return searchText; }
    void setSelection(std::optional<int> index);
    void setQuery(const QString& query);

    QLineEdit* searchField() const { return search; }
    QListWidget* chapterList() const { return list; }
    QWidget* detail() const; // the chapter view, or the "choose a chapter" text

private:
    void fillList();
    void showDetail();

    QString code;
    std::optional<int> selected;
    QString searchText;
    QSplitter* split;
    QLineEdit* search;
    QListWidget* list;
    QStackedWidget* pane;
    QScrollArea* scroll;
    QLabel* empty;
    bool filling = false;
};

} // namespace vorn
