/*
 * Filters the library's tracks as the user types and hands the chosen ones to the station as file
 * URLs. Typing, a change of the library and a change of language all end in recompute(), which
 * replaces the model's rows and decides whether the list or the message is visible. Double-click,
 * drag and context menu then take their track from those same rows. The tab leaves playlist and
 * carts to the station and keeps no copy of them.
 */
#include "Views/SidePanel/FreeSearchTab.h"

#include "Core/AppLanguage.h"
#include "Core/TextTools.h"
#include "Core/TimeFormat.h"
#include "Library/Library.h"
#include "Playout/Station/Station.h"
#include "Views/Kit/MenuText.h"
#include "Views/Kit/OneLineLabel.h"
#include "Views/SidePanel/FreeSearchRow.h"

#include <QAbstractListModel>
#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QMenu>
#include <QMimeData>
#include <QShowEvent>
#include <QVBoxLayout>

namespace vorn {

// The rows of the search as a list model; a row drags out as its file.
class FreeSearchTab::Model : public QAbstractListModel {
public:
    using QAbstractListModel::QAbstractListModel;

    // Replaces all rows in one reset, which drops the selection and makes earlier indexes and
    // references into tracks() invalid.
    void setRows(QList<LibraryTrack> tracks) {
        beginResetModel();
        rows = std::move(tracks);
        endResetModel();
    }
    const QList<LibraryTrack>& tracks() const { return rows; }

    // A valid parent means a row, and rows have no children in this flat list.
    int rowCount(const QModelIndex& parent) const override { return parent.isValid() ? 0 : int(rows.size()); }

    QVariant data(const QModelIndex& index, int role) const override {
        if (!index.isValid() || index.row() >= rows.size()) return {};
        const LibraryTrack& track = rows[index.row()];
        switch (role) {
        case Qt::DisplayRole:
            return OneLineLabel::oneLine(track.title());
        case FreeSearchRow::artistRole:
            return OneLineLabel::oneLine(track.artist());
        case FreeSearchRow::yearRole:
            return OneLineLabel::oneLine(track.year());
        case FreeSearchRow::durationRole:
            return TimeFormat::clock(track.duration());
        case Qt::AccessibleTextRole: {
            QStringList parts{track.title(), track.artist(), track.year(),
                              TimeFormat::clock(track.duration())};
            // Leaves out empty fields, so a track without an artist is read out as title, year and
            // duration with no stray comma between them.
            parts.removeAll(QString());
            return OneLineLabel::oneLine(parts.join(QStringLiteral(", ")));
        }
        default:
            return {};
        }
    }

    Qt::ItemFlags flags(const QModelIndex& index) const override {
        return index.isValid() ? Qt::ItemIsEnabled | Qt::ItemIsSelectable | Qt::ItemIsDragEnabled
                               : Qt::NoItemFlags;
    }
    // The format that setUrls() in mimeData() provides, so what is announced and what is delivered
    // agree.
    QStringList mimeTypes() const override { return {QStringLiteral("text/uri-list")}; }
    Qt::DropActions supportedDragActions() const override { return Qt::CopyAction; }
    // The caller takes over the returned object. Without a usable row the result is null, and the
    // view then starts no drag.
    QMimeData* mimeData(const QModelIndexList& indexes) const override {
        QList<QUrl> urls;
        for (const QModelIndex& index : indexes)
            if (index.isValid() && index.row() < rows.size()) urls.append(fileURL(rows[index.row()]));
        if (urls.isEmpty()) return nullptr;
        auto* data = new QMimeData;
        data->setUrls(urls);
        return data;
    }

private:
    QList<LibraryTrack> rows;
};

QList<LibraryTrack> FreeSearchTab::results(const QList<LibraryTrack>& tracks, const QString& query) {
    const QString trimmed = TextTools::trimBlanksAndTabs(query);
    if (trimmed.isEmpty()) return {};
    // Built once before the loop, so the query is not split again for each track.
    const LibraryTrack::SearchQuery words(trimmed);
    QList<LibraryTrack> kept;
    for (const LibraryTrack& track : tracks) {
        if (track.missing() || !track.matches(words)) continue;
        kept.append(track);
        // Checked right after adding, so the loop ends with the 300th match and the rest of the
        // library is not looked at.
        if (kept.size() == maximumResults) break;
    }
    return kept;
}

// The widgets get their parent from the layout. The model needs one of its own, because a view
// does not take ownership of the model it is given.
FreeSearchTab::FreeSearchTab(Station& hub, Library& tracks, QWidget* parent)
    : QWidget(parent), station(hub), library(tracks), queryField(new QLineEdit), messageLabel(new QLabel),
      resultList(new QListView), model(new Model(this)) {
    setObjectName(QStringLiteral("searchTab"));
    auto* stack = new QVBoxLayout(this);
    stack->setContentsMargins(0, 0, 0, 0);
    stack->setSpacing(4);

    queryField->setObjectName(QStringLiteral("searchField"));
    queryField->setClearButtonEnabled(true);
    queryField->setStyleSheet(
        QStringLiteral("QLineEdit { border: 1px solid rgba(255,255,255,46); border-radius: 5px; "
                       "padding: 2px 4px; background: rgba(0,0,0,90); }"));
    stack->addWidget(queryField);

    messageLabel->setObjectName(QStringLiteral("searchMessage"));
    messageLabel->setTextFormat(Qt::PlainText);
    messageLabel->setWordWrap(true);
    messageLabel->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    QFont caption = messageLabel->font();
    caption.setPixelSize(11);
    messageLabel->setFont(caption);
    messageLabel->setForegroundRole(QPalette::PlaceholderText);
    stack->addWidget(messageLabel);

    resultList->setObjectName(QStringLiteral("searchResults"));
    resultList->setModel(model);
    resultList->setItemDelegate(new FreeSearchRow(resultList));
    // Lets the view skip asking each row for its size; this holds only while
    // FreeSearchRow::sizeHint() returns one height for all.
    resultList->setUniformItemSizes(true);
    resultList->setSelectionMode(QAbstractItemView::SingleSelection);
    resultList->setDragEnabled(true);
    resultList->setDragDropMode(QAbstractItemView::DragOnly);
    resultList->setDefaultDropAction(Qt::CopyAction);
    resultList->setMouseTracking(true);
    resultList->setFrameShape(QFrame::NoFrame);
    resultList->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    resultList->viewport()->setAutoFillBackground(false);
    resultList->setStyleSheet(QStringLiteral("QListView { background: transparent; }"));
    resultList->setContextMenuPolicy(Qt::CustomContextMenu);
    stack->addWidget(resultList, 1);
    // Takes the free height while the list is hidden, so the field and the message stay at the
    // top.
    stack->addStretch(0);

    connect(resultList, &QListView::doubleClicked, this, [this](const QModelIndex& index) {
        if (index.isValid() && index.row() < model->tracks().size())
            addToPlaylist(model->tracks()[index.row()]);
    });
    connect(resultList, &QWidget::customContextMenuRequested, this, [this](const QPoint& at) {
        const QModelIndex index = resultList->indexAt(at);
        if (!index.isValid() || index.row() >= model->tracks().size()) return;
        QMenu* menu = makeContextMenu(model->tracks()[index.row()], this);
        // popup() returns at once, so the menu must delete itself on closing. Otherwise each
        // right-click would leave one more menu behind as a child of the tab.
        menu->setAttribute(Qt::WA_DeleteOnClose);
        menu->popup(resultList->viewport()->mapToGlobal(at));
    });
    connect(queryField, &QLineEdit::textChanged, this, &FreeSearchTab::recompute);
    connect(&library, &Library::tracksChanged, this, &FreeSearchTab::recompute);
    connect(&AppLanguage::shared(), &AppLanguage::didChange, this, &FreeSearchTab::retranslate);
    // Also runs recompute(), so the tab starts with the hint showing and the list hidden.
    retranslate();
}

// The reference points into the model and holds only until the next recompute().
const QList<LibraryTrack>& FreeSearchTab::shownTracks() const { return model->tracks(); }

// The message text depends on the language as well, hence the recompute().
void FreeSearchTab::retranslate() {
    queryField->setPlaceholderText(L("Zoek in de bibliotheek: titel, artiest, genre, jaar…"));
    recompute();
}

void FreeSearchTab::recompute() {
    const bool searching = !TextTools::trimBlanksAndTabs(queryField->text()).isEmpty();
    model->setRows(results(library.tracks(), queryField->text()));
    const bool found = !model->tracks().isEmpty();
    // Three outcomes: a blank query gives no rows and the hint, a query without matches gives
    // "Niets gevonden", and matches hide the message, whose old text then does not matter.
    if (!searching)
        messageLabel->setText(
            L("Dubbelklik = achteraan in de playlist. Slepen naar de playlist of een cart kan ook. "
              "Rechtermuisklik voor meer."));
    else if (!found) messageLabel->setText(L("Niets gevonden"));
    messageLabel->setVisible(!found);
    resultList->setVisible(found);
}

void FreeSearchTab::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    // An empty library is loaded when the tab is shown, not when it is built; a change the library
    // then announces through tracksChanged reaches recompute(). As long as it stays empty, each
    // new showing tries again.
    if (!event->spontaneous() && library.tracks().isEmpty()) library.reload();
}

// The URL is complete before the station acts, so the track, which may be a reference into the
// model's rows, is not needed after that.
void FreeSearchTab::addToPlaylist(const LibraryTrack& track) {
    station.insert({fileURL(track)}, std::nullopt);
}

QMenu* FreeSearchTab::makeContextMenu(const LibraryTrack& track, QWidget* parent) {
    auto* menu = new QMenu(parent);
    // The actions capture this URL by value and not the track: the menu stays open while
    // recompute() may replace the rows that the track refers to.
    const QUrl url = fileURL(track);
    menu->addAction(L("Toevoegen aan playlist"), this, [this, url] { station.insert({url}, std::nullopt); });
    menu->addAction(L("Toevoegen als volgende"), this, [this, url] { station.addFromLibrary({url}, true); });
    // Never more than the carts that exist: a count of 8 with 5 carts gives 5, and a negative
    // count gives 0 and no separator.
    const int carts = std::clamp(station.cartCount(), 0, int(station.carts().size()));
    if (carts > 0) menu->addSeparator();
    for (int i = 0; i < carts; ++i) {
        DeckPlayer* cart = station.carts()[size_t(i)];
        QAction* entry =
            menu->addAction(menuText(L("Laden in %1").arg(cart->name())), this, [this, cart, url] {
                // Asked again on the click, because the cart may have become active since the menu
                // was built. The enabled state set below reflects only the moment of building.
                if (!cart->isActive()) station.loadCart(*cart, url);
            });
        entry->setEnabled(!cart->isActive());
    }
    return menu;
}

} // namespace vorn
