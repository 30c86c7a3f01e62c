/*
 * Puts a filtered chapter list beside a page for the chosen chapter. The state is the search text
 * and the selected index, which counts in the full chapter list and not in the visible rows.
 * Typing enters through setQuery() and a click through setSelection(); both update that state
 * first, then bring the list in line and call showDetail(). The flag named filling is up while the
 * code itself changes the list, so the list's own signals don't come back as user choices.
 */
#include "Views/Help/HelpView.h"

#include "Core/AppLanguage.h"
#include "Views/Kit/SymbolIcon.h"
#include "Views/Kit/Theme.h"
#include "Views/Help/HelpChapterView.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QScrollArea>
#include <QScrollBar>
#include <QSplitter>
#include <QStackedWidget>
#include <QVBoxLayout>

namespace vorn {

// The language code is read once here, so chapters() keeps using the same manual for the life of
// the view.
HelpView::HelpView(QWidget* parent)
    : QWidget(parent), code(AppLanguage::shared().code()), split(new QSplitter(Qt::Horizontal, this)),
      search(new QLineEdit), list(new QListWidget), pane(new QStackedWidget), scroll(new QScrollArea),
      empty(new QLabel(L("Kies een hoofdstuk"))) {
    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->addWidget(split);

    auto* sidebar = new QWidget;
    auto* side = new QVBoxLayout(sidebar);
    side->setContentsMargins(8, 8, 0, 8);
    side->setSpacing(6);
    search->setPlaceholderText(L("Zoek in de handleiding"));
    search->setClearButtonEnabled(true);
    side->addWidget(search);
    list->setSelectionMode(QAbstractItemView::SingleSelection);
    list->setFrameShape(QFrame::NoFrame);
    list->setIconSize(QSize(16, 16));
    side->addWidget(list, 1);
    sidebar->setMinimumWidth(200);
    split->addWidget(sidebar);

    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    QPalette dim = empty->palette();
    dim.setColor(QPalette::WindowText, grey(0.6));
    empty->setPalette(dim);
    empty->setAlignment(Qt::AlignCenter);
    pane->addWidget(empty);
    pane->addWidget(scroll);
    split->addWidget(pane);
    // Extra width goes to the chapter pane; the sidebar keeps its size when the window grows.
    split->setStretchFactor(0, 0);
    split->setStretchFactor(1, 1);
    split->setCollapsible(0, false);
    split->setSizes({240, 760});

    connect(search, &QLineEdit::textChanged, this, &HelpView::setQuery);
    connect(list, &QListWidget::currentRowChanged, this, [this](int row) {
        if (filling || row < 0) return;
        // The row number can't be used as the index: when a search leaves only chapter 4, it
        // stands in row 0 and carries 4 as its data.
        setSelection(list->item(row)->data(Qt::UserRole).toInt());
    });
    fillList();
    showDetail();
}

const QList<HelpChapter>& HelpView::chapters() const { return HelpChapter::chapters(code); }

// Ignores case and outer spaces, and looks in the body as written, marks included. A blank query
// matches each chapter.
QList<HelpView::Entry> HelpView::visibleChapters(const QList<HelpChapter>& chapters, const QString& query) {
    const QString needle = query.trimmed().toLower();
    QList<Entry> result;
    for (int i = 0; i < chapters.size(); ++i) {
        const HelpChapter& chapter = chapters.at(i);
        if (needle.isEmpty() || chapter.title.toLower().contains(needle) || chapter.body.toLower().contains(needle))
            result.push_back({i, chapter});
    }
    return result;
}

// An empty selection equals no entry, so a first search also picks the first visible chapter.
std::optional<int> HelpView::selectionAfterSearch(const QList<Entry>& visible, std::optional<int> selection) {
    if (visible.isEmpty()) return selection;
    for (const Entry& entry : visible)
        if (selection == entry.first) return selection;
    return visible.first().first;
}

// The text is stored before the field is set, because setText() signals textChanged, which calls
// this method again; that inner call then finds an equal text and returns. The selection must be
// settled before fillList(), which highlights it.
void HelpView::setQuery(const QString& query) {
    if (query == searchText) return;
    searchText = query;
    if (search->text() != query) search->setText(query);
    selected = selectionAfterSearch(visible(), selected);
    fillList();
    showDetail();
}

void HelpView::setSelection(std::optional<int> index) {
    if (index == selected) return;
    selected = index;
    // The rows stay; only the highlighted one follows.
    filling = true;
    // Clearing first leaves no row highlighted when the selected chapter is filtered out of the
    // list.
    list->setCurrentRow(-1);
    for (int row = 0; row < list->count(); ++row)
        if (selected == list->item(row)->data(Qt::UserRole).toInt()) list->setCurrentRow(row);
    filling = false;
    showDetail();
}

void HelpView::fillList() {
    filling = true;
    list->clear();
    static const QIcon book = SymbolIcon::icon(QStringLiteral("book"), grey(0.85));
    for (const Entry& entry : visible()) {
        // Given the list as parent, the item adds itself to it and is owned by it; clear() deletes
        // it at the next fill.
        auto* row = new QListWidgetItem(book, entry.second.title, list);
        row->setData(Qt::UserRole, entry.first);
        if (selected == entry.first) list->setCurrentItem(row);
    }
    filling = false;
}

// The page returned here lives only until showDetail() sets another one.
QWidget* HelpView::detail() const { return pane->currentWidget() == scroll ? scroll->widget() : empty; }

void HelpView::showDetail() {
    const QList<HelpChapter>& all = chapters();
    // No selection, or an index outside the chapters, brings up the hint text instead of a page.
    if (!selected || *selected < 0 || *selected >= all.size()) {
        pane->setCurrentWidget(empty);
        return;
    }
    // A new chapter gets a new page, so it starts at the top.
    auto* page = new QWidget;
    auto* padding = new QVBoxLayout(page);
    padding->setContentsMargins(28, 28, 28, 28);
    auto* chapter = new HelpChapterView(all.at(*selected), page);
    chapter->setMaximumWidth(760);
    // The chapter takes the width up to its maximum; what is left stays empty on the right.
    auto* row = new QHBoxLayout;
    row->addWidget(chapter, 1);
    row->addStretch(0);
    padding->addLayout(row);
    padding->addStretch(1);
    // The scroll area takes ownership of the page and deletes the one it held, so no page piles
    // up.
    scroll->setWidget(page);
    scroll->verticalScrollBar()->setValue(0);
    pane->setCurrentWidget(scroll);
}

} // namespace vorn
