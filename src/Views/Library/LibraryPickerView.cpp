/*
 * Lets the user pick one track from the library, narrowed by a search text and a category. The
 * table model holds only positions in the library's track list, so refresh works them out again
 * when the tracks, the text or the category change. The selection is remembered as a file path,
 * which still fits after the positions have moved. Button, Return and double click all end in
 * pick, which hands over the file and then closes. A change of language or categories refills the
 * category box, keeping the choice if it is still offered.
 */
#include "Views/Library/LibraryPickerView.h"

#include "Core/AppLanguage.h"
#include "Core/Settings.h"
#include "Core/TimeFormat.h"
#include "Library/CategoryList.h"
#include "Library/Library.h"
#include "Views/Kit/SymbolIcon.h"
#include "Views/Kit/TextStyle.h"
#include "Views/Kit/WheelGuard.h"
#include "Views/Library/LibraryCells.h"

#include <QAbstractTableModel>
#include <QComboBox>
#include <QFontDatabase>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QItemSelectionModel>
#include <QLabel>
#include <QLineEdit>
#include <QPalette>
#include <QPushButton>
#include <QShortcut>
#include <QTableView>
#include <QVBoxLayout>

namespace vorn {

namespace {

// The last name is the number of columns and must stay at the end.
enum Column { titleColumn, artistColumn, categoryColumn, durationColumn, columns };

// Each entry of the category box carries its kind, and a named one its name too, so the choice is
// read from these and not from the translated text.
constexpr int kindRole = Qt::UserRole;
constexpr int nameRole = Qt::UserRole + 1;

} // namespace

// The table's rows: positions in the library's rows, read from the library at each draw.
class LibraryPickerModel : public QAbstractTableModel {
public:
    LibraryPickerModel(const Library& library, QObject* parent) : QAbstractTableModel(parent), library(library) {
        // A fixed-width font keeps the digits of the duration column in line.
        digits = QFontDatabase::systemFont(QFontDatabase::FixedFont);
        digits.setPixelSize(12);
    }

    void setRows(QList<qsizetype> rows) {
        // The reset makes the view drop its selection, and the selection model sends no
        // selectionChanged for that; refresh makes up for it.
        beginResetModel();
        positions = std::move(rows);
        endResetModel();
    }
    const QList<qsizetype>& rows() const { return positions; }
    // There is no range check here: callers test the row first, and the positions must come from
    // the library's present track list.
    const LibraryTrack& track(int row) const { return library.tracks()[positions[row]]; }
    void retranslate() { emit headerDataChanged(Qt::Horizontal, 0, columns - 1); }

    // The table is flat, so a valid parent has no rows or columns beneath it.
    int rowCount(const QModelIndex& parent = {}) const override { return parent.isValid() ? 0 : int(positions.size()); }
    int columnCount(const QModelIndex& parent = {}) const override { return parent.isValid() ? 0 : columns; }

    QVariant data(const QModelIndex& index, int role) const override {
        // Guards against an index from before the rows became fewer.
        if (!index.isValid() || index.row() >= positions.size()) return {};
        const LibraryTrack& row = track(index.row());
        switch (role) {
        case Qt::DisplayRole:
        case Qt::AccessibleTextRole:
            switch (index.column()) {
            case titleColumn:
                return row.title();
            case artistColumn:
                return row.artist();
            case categoryColumn:
                // A track without a category shows a dash instead of a blank cell.
                return row.isEmpty(LibraryTrack::Text::category) ? QStringLiteral("–") : row.category();
            case durationColumn:
                return TimeFormat::clock(row.duration(), false);
            }
            return {};
        case Qt::ForegroundRole:
            if (index.column() == categoryColumn) return LibraryCells::secondary();
            return {};
        case Qt::FontRole:
            if (index.column() == durationColumn) return digits;
            return {};
        default:
            return {};
        }
    }

    QVariant headerData(int section, Qt::Orientation orientation, int role) const override {
        if (orientation != Qt::Horizontal || role != Qt::DisplayRole) return {};
        switch (section) {
        case titleColumn:
            return L("Titel");
        case artistColumn:
            return L("Artiest");
        case categoryColumn:
            return L("Rubriek");
        case durationColumn:
            return L("Duur");
        }
        return {};
    }

private:
    const Library& library;
    QList<qsizetype> positions;
    QFont digits;
};

QList<qsizetype> LibraryPickerView::rows(const Library& library, const QString& query, const Category& category) {
    // An empty category name is what a track without a category holds: music.
    const LibraryFilter filter = category.kind == Category::Kind::all     ? LibraryFilter::all()
                                 : category.kind == Category::Kind::music ? LibraryFilter::category(QString())
                                                                          : LibraryFilter::category(category.name);
    QList<qsizetype> positions = library.trackIndexes(filter, query, Library::FileNames::ignored);
    const QList<LibraryTrack>& tracks = library.tracks();
    // Tracks whose file is missing are left out, since they are of no use to pick. The rest keep
    // the order the library gave them.
    positions.removeIf([&](qsizetype position) { return tracks[position].missing(); });
    return positions;
}

LibraryPickerView::LibraryPickerView(OnPick pickAction, AuxClose closeAction, QWidget* parent)
    : QWidget(parent), library(Library::shared()), onPick(std::move(pickAction)), close(std::move(closeAction)) {
    setMinimumSize(560, 360);
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(12, 12, 12, 12);
    column->setSpacing(8);

    auto* searchRow = new QHBoxLayout;
    searchRow->setSpacing(8);
    auto* glass = new QLabel;
    glass->setPixmap(SymbolIcon::icon(QStringLiteral("magnifyingglass"), LibraryCells::secondary())
                         .pixmap(16, 16));
    searchRow->addWidget(glass);
    search = new QLineEdit;
    search->setClearButtonEnabled(true);
    searchRow->addWidget(search, 1);
    categories = wheelGuarded(new QComboBox);
    categories->setFixedWidth(160);
    searchRow->addWidget(categories);
    column->addLayout(searchRow);

    model = new LibraryPickerModel(library, this);
    list = new QTableView;
    list->setModel(model);
    // Rows stay in the order that trackIndexes returns; a click on a header does not sort them.
    list->setSortingEnabled(false);
    list->setSelectionBehavior(QAbstractItemView::SelectRows);
    list->setSelectionMode(QAbstractItemView::SingleSelection);
    list->setEditTriggers(QAbstractItemView::NoEditTriggers);
    list->setContextMenuPolicy(Qt::NoContextMenu);
    list->setWordWrap(false);
    list->setShowGrid(false);
    list->setAlternatingRowColors(true);
    list->verticalHeader()->hide();
    list->verticalHeader()->setDefaultSectionSize(22);
    QHeaderView* header = list->horizontalHeader();
    // Title and artist share the width left over by the other two columns. The category can be
    // dragged wider, the duration stays at 50.
    header->setSectionResizeMode(titleColumn, QHeaderView::Stretch);
    header->setSectionResizeMode(artistColumn, QHeaderView::Stretch);
    header->setSectionResizeMode(categoryColumn, QHeaderView::Interactive);
    header->setSectionResizeMode(durationColumn, QHeaderView::Fixed);
    header->setMinimumSectionSize(50);
    header->resizeSection(categoryColumn, 100);
    header->resizeSection(durationColumn, 50);
    column->addWidget(list, 1);

    auto* bottom = new QHBoxLayout;
    count = styledLabel(QString(), TextStyle::caption, true);
    bottom->addWidget(count);
    bottom->addStretch(1);
    cancel = new QPushButton;
    choose = new QPushButton;
    choose->setDefault(true);
    bottom->addWidget(cancel);
    bottom->addWidget(choose);
    column->addLayout(bottom);

    // Return and Escape belong to the window, whichever of its widgets has the focus.
    for (const QKeySequence& key : {QKeySequence(Qt::Key_Return), QKeySequence(Qt::Key_Enter)}) {
        auto* shortcut = new QShortcut(key, this);
        shortcut->setContext(Qt::WidgetWithChildrenShortcut);
        // The keys go through the button's click, which does nothing while the button is disabled,
        // so Return without a selection picks nothing.
        connect(shortcut, &QShortcut::activated, choose, &QPushButton::click);
    }
    auto* escape = new QShortcut(QKeySequence(Qt::Key_Escape), this);
    escape->setContext(Qt::WidgetWithChildrenShortcut);
    connect(escape, &QShortcut::activated, cancel, &QPushButton::click);

    connect(search, &QLineEdit::textChanged, this, &LibraryPickerView::refresh);
    connect(categories, &QComboBox::currentIndexChanged, this, &LibraryPickerView::refresh);
    connect(list->selectionModel(), &QItemSelectionModel::selectionChanged, this,
            &LibraryPickerView::selectionChanged);
    connect(list, &QTableView::doubleClicked, this, [this](const QModelIndex& index) {
        if (index.isValid() && index.row() < model->rows().size()) pick(model->track(index.row()).path());
    });
    connect(cancel, &QPushButton::clicked, this, [this] {
        if (close) close();
    });
    connect(choose, &QPushButton::clicked, this, [this] {
        if (selectedPath) pick(*selectedPath);
    });
    // Positions may point at other tracks after this signal, so refresh runs even when the chosen
    // category stays. The categories come first, because refresh filters by the one chosen.
    connect(&library, &Library::tracksChanged, this, [this] {
        fillCategories();
        refresh();
    });
    connect(&Settings::changes(), &SettingsChanges::changed, this, [this](const QString& key) {
        // Only the category settings matter here. The tracks are unchanged, so fillCategories
        // refreshes the rows just when the choice itself falls away.
        if (key == CategoryList::settingsKey) fillCategories();
    });
    connect(&AppLanguage::shared(), &AppLanguage::didChange, this, &LibraryPickerView::retranslate);

    // This order matters: retranslate fills the category box, and refresh then reads the choice
    // from it.
    retranslate();
    refresh();
}

LibraryPickerView::~LibraryPickerView() = default;

const QList<qsizetype>& LibraryPickerView::shownRows() const { return model->rows(); }

void LibraryPickerView::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    // Typing goes to the search field as soon as the window is shown.
    search->setFocus(Qt::OtherFocusReason);
}

void LibraryPickerView::fillCategories() {
    // Read before the box is cleared. On the first fill the box is empty and all tracks are the
    // choice.
    const Category kept = categories->count() > 0 ? chosenCategory() : Category::all();
    // Clearing and adding entries move the current index, and each move would start a refresh on a
    // half-filled box. With the signals blocked, the last line of this method has to refresh by
    // itself.
    const QSignalBlocker quiet(categories);
    categories->clear();
    categories->addItem(L("Alles"));
    categories->setItemData(0, int(Category::Kind::all), kindRole);
    categories->addItem(L("Muziek"));
    categories->setItemData(1, int(Category::Kind::music), kindRole);
    for (const Library::Count& category : library.categories()) {
        const int at = categories->count();
        categories->addItem(category.name);
        categories->setItemData(at, int(Category::Kind::named), kindRole);
        categories->setItemData(at, category.name, nameRole);
    }
    // The choice stays while it is offered; a category that went away leaves all tracks.
    int index = 0;
    for (int i = 0; i < categories->count(); ++i) {
        const Category offered{Category::Kind(categories->itemData(i, kindRole).toInt()),
                               categories->itemData(i, nameRole).toString()};
        // Kind and name are compared together, so a category whose name happens to equal the label
        // of a fixed entry is not mistaken for it.
        if (offered == kept) index = i;
    }
    categories->setCurrentIndex(index);
    // True only when the earlier choice is gone and the box fell back to all tracks, so the rows
    // no longer match the box.
    if (!(chosenCategory() == kept)) refresh();
}

LibraryPickerView::Category LibraryPickerView::chosenCategory() const {
    const int index = categories->currentIndex();
    // A box without a current entry counts as all tracks.
    if (index < 0) return Category::all();
    return {Category::Kind(categories->itemData(index, kindRole).toInt()), categories->itemData(index, nameRole).toString()};
}

void LibraryPickerView::refresh() {
    // Copied, because selectedPath is emptied below before the search for the same track begins. A
    // path is used since the row number may have changed.
    const std::optional<QString> kept = selectedPath;
    model->setRows(rows(library, search->text(), chosenCategory()));
    showCount();
    // The selected track stays selected while it is listed; otherwise nothing is.
    selectedPath.reset();
    if (kept) {
        for (int row = 0; row < model->rowCount(); ++row) {
            if (model->track(row).path() == *kept) {
                // Selecting the row sends selectionChanged, which stores the path again.
                list->selectRow(row);
                break;
            }
        }
    }
    // Called directly for the case where no row was selected again: no signal comes then, and the
    // choose button would stay enabled without a selection.
    selectionChanged();
}

void LibraryPickerView::selectionChanged() {
    const QModelIndexList selected = list->selectionModel()->selectedRows();
    // The row is tested against the present rows before the model looks up its track, as that
    // lookup does not test it.
    if (selected.isEmpty() || selected.first().row() >= model->rows().size()) selectedPath.reset();
    else selectedPath = model->track(selected.first().row()).path();
    choose->setEnabled(selectedPath.has_value());
}

void LibraryPickerView::pick(const QString& path) {
    // The path may be a reference to selectedPath, which a callback could change. It is turned
    // into a URL before onPick runs and is not read afterwards.
    if (onPick) onPick(QUrl::fromLocalFile(path));
    if (close) close();
}

void LibraryPickerView::retranslate() {
    search->setPlaceholderText(L("Zoek op titel, artiest, album, genre…"));
    cancel->setText(L("Annuleren"));
    choose->setText(L("Kies"));
    // Only tells the view that the headers changed; their texts are looked up in the new language
    // when it asks for them.
    model->retranslate();
    fillCategories();
    showCount();
}

// The count is that of the rows listed, after search, category and missing files, and not of the
// whole library.
void LibraryPickerView::showCount() { count->setText(L("%n nummers", int(model->rows().size()))); }

} // namespace vorn
