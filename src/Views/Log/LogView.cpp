/*
 * Shows the application log as a live, filterable list, with buttons for the history export and
 * the log folder. The table model keeps two lists: the ids of all log lines it has seen, and the
 * lines that pass the current filter. On each change of the log the model first brings its rows up
 * to date, after which the window scrolls to the newest one. Choosing a segment rebuilds the model
 * for that kind, whereas ordinary new lines are worked in without a reset.
 */
#include "Views/Log/LogView.h"

#include "Core/AppLanguage.h"
#include "Core/PathRoots.h"
#include "Core/TimeFormat.h"
#include "Library/TrackDatabase.h"
#include "Views/Kit/Theme.h"
#include "Views/Log/HistoryExportView.h"

#include <QApplication>
#include <QButtonGroup>
#include <QClipboard>
#include <QDesktopServices>
#include <QFontDatabase>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QPushButton>
#include <QTreeView>
#include <QUrl>
#include <QVBoxLayout>
#include <algorithm>
#include <cmath>

namespace vorn {

namespace {

// The order is that of the columns on screen; the last name is not a column but their number.
enum Column { timeColumn, kindColumn, textColumn, columnCount };

QColor secondaryText() { return Theme::darkPalette().color(QPalette::PlaceholderText); }

} // namespace

// MARK: the lines

LogView::Lines::Lines(AppLog& log, QObject* parent) : QAbstractTableModel(parent), log(log) {
    // Fills the model from the lines already in the log; from then on follow() keeps it up to
    // date.
    setFilter(std::nullopt);
    connect(&log, &AppLog::linesChanged, this, &Lines::follow);
}

// Rebuilds everything through a model reset, which costs the view its selection and scroll
// position. It is therefore meant for a change of filter, and for follow() when it cannot match
// its ids to the log.
void LogView::Lines::setFilter(std::optional<AppLog::Kind> kind) {
    beginResetModel();
    shownKind = kind;
    mirrored.clear();
    shown.clear();
    for (const AppLog::Line& line : log.lines()) {
        // Recorded before the filter is applied: follow() compares `mirrored` with the whole log,
        // so lines that are not shown must be in it as well.
        mirrored.append(line.id);
        if (passes(line)) shown.append(line);
    }
    endResetModel();
}

// The log only appends lines and drops its oldest: rows leave at the top and come at the
// bottom, so a selection and the scroll position survive every new line.
void LogView::Lines::follow() {
    // Finds how far the log's oldest line has moved up in `mirrored`. With ids 1 2 3 mirrored and
    // 2 3 4 in the log, `dropped` is 1 and `kept` is 2; the last line kept, 3, matches, so only 4
    // is new. An empty log means that all mirrored lines were dropped.
    const QList<AppLog::Line>& all = log.lines();
    const qsizetype dropped =
        mirrored.isEmpty() ? 0 : (all.isEmpty() ? mirrored.size() : mirrored.indexOf(all.first().id));
    const qsizetype kept = mirrored.size() - dropped;
    // A negative `dropped` means the log's first line is unknown here; the last test checks that
    // the kept lines end where expected. Either way a full rebuild takes over. The size is tested
    // first, so that at(kept - 1) stays within the list.
    if (dropped < 0 || kept > all.size() || (kept > 0 && all.at(kept - 1).id != mirrored.last())) {
        setFilter(shownKind);
        return;
    }
    // `shown` holds a part of `mirrored` in the same order, so one pass over the dropped ids
    // counts the visible rows among them. With 1 to 5 mirrored, 2 and 4 shown and three dropped,
    // only 2 matches and one row leaves. This needs the old ids, so it comes before they are
    // removed.
    qsizetype leaving = 0;
    for (qsizetype i = 0; i < dropped && leaving < shown.size(); ++i)
        if (shown.at(leaving).id == mirrored.at(i)) ++leaving;
    if (dropped > 0) mirrored.remove(0, dropped);
    if (leaving > 0) {
        beginRemoveRows({}, 0, int(leaving) - 1);
        shown.remove(0, leaving);
        endRemoveRows();
    }
    // Gathered first, because beginInsertRows has to know the last row in advance and cannot
    // announce an empty insertion. The removal above is already finished, so the new row numbers
    // count from the shortened list.
    QList<AppLog::Line> coming;
    for (qsizetype i = kept; i < all.size(); ++i) {
        mirrored.append(all.at(i).id);
        if (passes(all.at(i))) coming.append(all.at(i));
    }
    if (!coming.isEmpty()) {
        beginInsertRows({}, int(shown.size()), int(shown.size() + coming.size()) - 1);
        shown.append(coming);
        endInsertRows();
    }
}

int LogView::Lines::rowCount(const QModelIndex& parent) const { return parent.isValid() ? 0 : int(shown.size()); }

// The enumerator needs its qualified name, as plain columnCount means this method here.
int LogView::Lines::columnCount(const QModelIndex& parent) const { return parent.isValid() ? 0 : Column::columnCount; }

QColor LogView::Lines::kindColour(AppLog::Kind kind) {
    switch (kind) {
    case AppLog::Kind::air:
        return Theme::ready();
    case AppLog::Kind::warning:
        return Theme::warn();
    case AppLog::Kind::error:
        return Theme::onAir();
    case AppLog::Kind::control:
    case AppLog::Kind::info:
        break;
    }
    // Control and info lines share the muted colour of the time column, which leaves the stronger
    // colours to the other kinds.
    return secondaryText();
}

// An empty value leaves the choice to the view: the text column thus gets the view's own font and
// text colour, while time and kind bring their own.
QVariant LogView::Lines::data(const QModelIndex& index, int role) const {
    if (!index.isValid() || index.row() >= shown.size()) return {};
    const AppLog::Line& line = shown.at(index.row());
    switch (role) {
    case Qt::DisplayRole:
    case Qt::AccessibleTextRole:
        if (index.column() == timeColumn) return TimeFormat::wallSeconds(line.date);
        if (index.column() == kindColumn) return AppLog::label(line.kind);
        return line.text;
    case Qt::ForegroundRole:
        if (index.column() == timeColumn) return secondaryText();
        if (index.column() == kindColumn) return kindColour(line.kind);
        return {};
    case Qt::FontRole:
        if (index.column() == timeColumn) {
            // Digits of equal width keep the times aligned from row to row.
            QFont digits = QFontDatabase::systemFont(QFontDatabase::FixedFont);
            digits.setPointSize(12);
            return digits;
        }
        if (index.column() == kindColumn) {
            QFont label = QApplication::font();
            label.setPointSize(10);
            label.setBold(true);
            return label;
        }
        return {};
    case Qt::TextAlignmentRole:
        return QVariant::fromValue(Qt::AlignLeft | Qt::AlignTop);
    default:
        return {};
    }
}

// MARK: the window

LogView::LogView(QWidget* parent) : LogView(AppLog::shared(), TrackDatabase::shared(), parent) {}

// The model is made in the initialiser list and connects itself to the log there, before this
// constructor connects followNewestLine(). Slots run in the order of connection, so the rows are
// up to date by the time the window scrolls.
LogView::LogView(AppLog& log, TrackDatabase& database, QWidget* parent)
    : QWidget(parent), log(log), database(database), model(new Lines(log, this)), view(new QTreeView(this)),
      segments(new QButtonGroup(this)) {
    Theme::applyDarkScheme(this);
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);

    auto* bar = new QHBoxLayout;
    bar->setContentsMargins(8, 8, 8, 8);
    auto* segmentBox = new QWidget;
    segmentBox->setFixedWidth(460);
    auto* segmentRow = new QHBoxLayout(segmentBox);
    segmentRow->setContentsMargins(0, 0, 0, 0);
    segmentRow->setSpacing(0);
    // The position of a name is the id of its button and the index into filters(), so both lists
    // must keep the same order: id 3 is "Let op" and gives warning.
    const QStringList names{L("Alles"), L("On air"), L("Bediening"), L("Let op"), L("Fouten")};
    for (int i = 0; i < names.size(); ++i) {
        auto* segment = new QPushButton(names.at(i));
        segment->setCheckable(true);
        segment->setChecked(i == 0);
        segment->setAutoDefault(false);
        segmentRow->addWidget(segment, 1);
        segments->addButton(segment, i);
    }
    segments->setExclusive(true);
    const QPalette dark = Theme::darkPalette();
    // Set on the box around the segments, so the two buttons to the right keep their normal look.
    segmentBox->setStyleSheet(QStringLiteral("QPushButton { background: %1; color: %2; border: 1px solid %3; padding: 3px 6px; }"
                                             "QPushButton:checked { background: %4; color: white; }")
                                  .arg(dark.color(QPalette::Button).name(), dark.color(QPalette::ButtonText).name(),
                                       dark.color(QPalette::Mid).name(), Theme::accent().name()));
    connect(segments, &QButtonGroup::idClicked, this, [this](int id) { setFilter(filters().value(id)); });
    bar->addWidget(segmentBox);
    bar->addStretch(1);
    auto* exportButton = new QPushButton(L("Speellijst exporteren…"));
    auto* folderButton = new QPushButton(L("Logbestanden in Bestanden"));
    connect(exportButton, &QPushButton::clicked, this, &LogView::openExport);
    connect(folderButton, &QPushButton::clicked, this, &LogView::openLogFolder);
    bar->addWidget(exportButton);
    bar->addWidget(folderButton);
    column->addLayout(bar);

    auto* divider = new QFrame;
    divider->setFrameShape(QFrame::HLine);
    divider->setFrameShadow(QFrame::Plain);
    column->addWidget(divider);

    // Comes before the header settings below, since the header has no sections to address until
    // the model supplies columns.
    view->setModel(model);
    view->setRootIsDecorated(false);
    // Lets the view take one row height for all instead of measuring each row, which matters in a
    // long log.
    view->setUniformRowHeights(true);
    view->setHeaderHidden(true);
    view->setSelectionMode(QAbstractItemView::ExtendedSelection);
    view->setSelectionBehavior(QAbstractItemView::SelectRows);
    view->setEditTriggers(QAbstractItemView::NoEditTriggers);
    view->setTextElideMode(Qt::ElideRight);
    view->setFrameShape(QFrame::NoFrame);
    QFont rows = view->font();
    rows.setPointSize(12);
    view->setFont(rows);
    view->header()->setStretchLastSection(true);
    view->header()->setSectionResizeMode(timeColumn, QHeaderView::ResizeToContents);
    // Fixed, so that the width set below holds; at 96 dots per inch its 80 points come to 107
    // pixels.
    view->header()->setSectionResizeMode(kindColumn, QHeaderView::Fixed);
    // 70 points for the label, then the 10 points between the columns.
    view->header()->resizeSection(kindColumn, int(std::lround(80 * view->logicalDpiX() / 72.0)));
    view->installEventFilter(this);
    column->addWidget(view, 1);

    // A new window starts at the top; from then on it follows every new line.
    lastLine = log.lines().isEmpty() ? QUuid() : log.lines().last().id;
    connect(&log, &AppLog::linesChanged, this, &LogView::followNewestLine);
}

QList<std::optional<AppLog::Kind>> LogView::filters() {
    return {std::nullopt, AppLog::Kind::air, AppLog::Kind::control, AppLog::Kind::warning, AppLog::Kind::error};
}

// Serves both a click and a call from code. setChecked does not emit idClicked, so moving the
// segment does not lead back here. The comparison avoids a needless reset, for instance on a click
// on the segment already chosen.
void LogView::setFilter(std::optional<AppLog::Kind> kind) {
    if (QAbstractButton* segment = segments->button(int(filters().indexOf(kind)))) segment->setChecked(true);
    if (model->filter() != kind) model->setFilter(kind);
}

// The list follows whenever the newest line is another, also once the log holds its
// maximum and a new line leaves the count where it was.
void LogView::followNewestLine() {
    // An empty log counts as a null id. The comparison looks at the whole log and not at the
    // filtered rows, so a new line that the filter hides also scrolls the list to its end.
    const QUuid newest = log.lines().isEmpty() ? QUuid() : log.lines().last().id;
    if (newest == lastLine) return;
    lastLine = newest;
    const int rows = model->rowCount();
    if (rows > 0) view->scrollTo(model->index(rows - 1, 0), QAbstractItemView::PositionAtBottom);
}

HistoryExportView* LogView::exportSheet() const { return sheet; }

void LogView::openExport() {
    // One sheet at a time: a second request brings the open one forward, with the choices made in
    // it intact.
    if (sheet) {
        sheet->raise();
        return;
    }
    sheet = new HistoryExportView(database, this);
    sheet->setAttribute(Qt::WA_DeleteOnClose);
    // open() returns at once instead of waiting for the sheet, so deleting it is left to the
    // attribute set above.
    sheet->open();
}

void LogView::openLogFolder() {
    // The folder the log writes its day files into; a failure to open it is not reported.
    QDesktopServices::openUrl(QUrl::fromLocalFile(PathRoots::logs()));
}

QString LogView::selectedText() const {
    QList<int> rows;
    for (const QModelIndex& index : view->selectionModel()->selectedRows()) rows << index.row();
    // The selection lists its rows in the order they were selected; sorting puts the copied text
    // back in log order. Only the message texts are copied, without time or kind.
    std::sort(rows.begin(), rows.end());
    QStringList texts;
    for (const int row : rows) texts << model->line(row).text;
    return texts.join(QLatin1Char('\n'));
}

// Takes over the copy key from the list, whose own handling would copy just the current cell.
// Accepting the ShortcutOverride makes Qt deliver the key as a normal press rather than as a
// shortcut; the clipboard is filled only at that press, so once per copy.
bool LogView::eventFilter(QObject* watched, QEvent* event) {
    if (watched == view && (event->type() == QEvent::KeyPress || event->type() == QEvent::ShortcutOverride)) {
        auto* key = static_cast<QKeyEvent*>(event);
        if (key->matches(QKeySequence::Copy)) {
            if (event->type() == QEvent::KeyPress) QGuiApplication::clipboard()->setText(selectedText());
            event->accept();
            return true;
        }
    }
    return QWidget::eventFilter(watched, event);
}

} // namespace vorn
