/*
 * Shows a track's notes and looked-up information as a single row, with a button that opens a
 * popup for the details and for editing the notes. Row and popup both read their entry from the
 * TrackInfoStore by path and refresh on its signals, so neither passes texts to the other. The row
 * follows a deck's item, asks for a lookup when it is visible, and closes the popup when another
 * item arrives. The popup loads the notes once, on its first show, and writes them back when it
 * hides or is destroyed.
 */
#include "Views/Players/TrackInfoViews.h"

#include "Audio/Decks/DeckPlayer.h"
#include "Core/AppLanguage.h"
#include "Info/TrackInfoStore.h"
#include "Views/Kit/ElidedLabel.h"
#include "Views/Kit/SymbolIcon.h"
#include "Views/Kit/Theme.h"

#include <QApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QScreen>
#include <QShowEvent>
#include <QToolButton>
#include <QVBoxLayout>

namespace vorn {

namespace {

QColor secondaryText() { return Theme::darkPalette().color(QPalette::PlaceholderText); }

QFont sized(QFont font, double points, QFont::Weight weight = QFont::Normal) {
    font.setPointSizeF(points);
    font.setWeight(weight);
    return font;
}

// The row stands in the player panel, whose texts are sized in pixels.
QFont pixelSized(QFont font, int pixels, QFont::Weight weight = QFont::Normal) {
    font.setPixelSize(pixels);
    font.setWeight(weight);
    return font;
}

QLabel* caption(const QString& text) {
    auto* label = new QLabel(text);
    label->setTextFormat(Qt::PlainText);
    label->setFont(sized(label->font(), 10));
    setTextColor(label, secondaryText());
    return label;
}

// The text before the first line break of any kind the text standard knows.
QString firstNoteLine(const QString& notes) {
    for (qsizetype i = 0; i < notes.size(); ++i) {
        // The two characters of a "\r\n" need no special case, since the text is cut at the first
        // of them.
        switch (notes[i].unicode()) {
        case u'\n': case u'\r': case u'\v': case u'\f': case 0x0085: case 0x2028: case 0x2029:
            return notes.left(i);
        default:
            break;
        }
    }
    return notes;
}

} // namespace

// MARK: the row

TrackInfoLine::TrackInfoLine(QWidget* parent) : TrackInfoLine(TrackInfoStore::shared(), parent) {}

TrackInfoLine::TrackInfoLine(TrackInfoStore& store, QWidget* parent)
    : QWidget(parent), store(store), button(new QToolButton(this)), summaryLabel(new ElidedLabel(this)) {
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(4);
    setFont(pixelSized(font(), 11));

    button->setText(L("Info"));
    button->setToolTip(L("Informatie en notities bij dit nummer"));
    button->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    button->setFont(pixelSized(font(), 12, QFont::DemiBold));
    button->setMinimumHeight(20);
    button->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    // Paints the button's palette colour behind it, which refresh() changes when there are notes.
    button->setAutoFillBackground(true);
    row->addWidget(button, 0, Qt::AlignVCenter);
    connect(button, &QToolButton::clicked, this, &TrackInfoLine::toggleDetails);

    row->addWidget(summaryLabel, 1, Qt::AlignVCenter);
    summaryLabel->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);

    connect(&store, &TrackInfoStore::versionChanged, this, &TrackInfoLine::refresh);
    connect(&store, &TrackInfoStore::busyChanged, this, &TrackInfoLine::refresh);
    // Only the button's texts are set again: the summary comes from the store and is not
    // translated.
    connect(&AppLanguage::shared(), &AppLanguage::didChange, this, [this] {
        button->setText(L("Info"));
        button->setToolTip(L("Informatie en notities bij dit nummer"));
    });
    refresh();
}

TrackInfoLine* TrackInfoLine::following(DeckPlayer& deck) {
    // Made without a parent, so the caller has to give it one or delete it.
    auto* row = new TrackInfoLine;
    // With the row as context, the connection ends when either the row or the deck is destroyed,
    // so the captured pointers are not used after that.
    connect(&deck, &DeckPlayer::itemChanged, row, [row, &deck] { row->setItem(deck.item()); });
    // The signal reports later changes only; the item already on the deck is set here.
    row->setItem(deck.item());
    return row;
}

TrackInfoLine::Line TrackInfoLine::line(const QString& notes, const QString& info) {
    // Notes win over looked-up information, and the flag later picks the colour. Notes that begin
    // with a line break give an empty line that still counts as a note.
    if (!notes.isEmpty()) return {firstNoteLine(notes), true};
    return {info.section(QLatin1Char('\n'), 0, 0), false};
}

void TrackInfoLine::setItem(const std::optional<PlaylistItem>& item) {
    // Compared before shown is overwritten. No item counts as the null id, so going from none to
    // none is no change, and an edited item with the same id keeps the popup open.
    const bool otherItem = (item ? item->id : QUuid()) != (shown ? shown->id : QUuid());
    shown = item;
    // Closing hides the popup, and its hideEvent saves the notes.
    if (otherItem && panel) panel->close();
    refresh();
    // A hidden row starts no lookup here; showEvent does that once it appears.
    if (otherItem && isVisible()) lookUpIfDue();
}

void TrackInfoLine::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    // A spontaneous show comes from the window system, such as a restored window, and brings no
    // new item.
    if (!event->spontaneous()) lookUpIfDue();
}

// The lookup itself goes on in the store, whether or not the row is still shown.
void TrackInfoLine::lookUpIfDue() {
    if (shown) store.fetchIfDue(*shown);
}

bool TrackInfoLine::showDetails() const { return panel && panel->isVisible(); }

void TrackInfoLine::toggleDetails() {
    // A closed panel is on its way out (deleted later): a click makes a new one.
    if (showDetails()) {
        panel->close();
        return;
    }
    if (!shown) return;
    panel = new TrackInfoDetails(*shown, store, this);
    panel->popUp(button);
}

void TrackInfoLine::refresh() {
    const QString path = shown ? TrackInfoStore::pathOf(*shown) : QString();
    // Without an item the entry is blank, which clears the summary and the tint.
    const TrackInfoStore::Entry entry = shown ? store.entry(path) : TrackInfoStore::Entry{};
    const bool busy = shown && store.busy().contains(path);
    const QString symbol = busy ? QStringLiteral("ellipsis.circle") : QStringLiteral("info.circle.fill");
    // The symbol last set is kept as a property, so the frequent store signals do not rebuild an
    // unchanged icon.
    if (button->property("symbol").toString() != symbol) {
        button->setProperty("symbol", symbol);
        button->setIcon(SymbolIcon::icon(symbol, grey(0.9)));
    }
    const bool tinted = !entry.notes.isEmpty();
    // A property that was never set reads as false; the isValid test makes the first run set the
    // palette for an untinted button too.
    if (button->property("tinted").toBool() != tinted || !button->property("tinted").isValid()) {
        button->setProperty("tinted", tinted);
        // Starts from the row's palette and not the button's, so the warning colours disappear
        // when the notes do.
        QPalette palette = this->palette();
        if (tinted) {
            palette.setColor(QPalette::Button, Theme::warn());
            palette.setColor(QPalette::ButtonText, Qt::black);
        }
        button->setPalette(palette);
    }
    const Line summary = line(entry.notes, entry.info);
    summaryLabel->setFullText(summary.text);
    setTextColor(summaryLabel, summary.isNote ? Theme::warn() : secondaryText());
}

// MARK: the details panel

TrackInfoDetails::TrackInfoDetails(const PlaylistItem& item, TrackInfoStore& store, QWidget* parent)
    : QFrame(parent, Qt::Popup), item(item), store(store), notesEdit(new QPlainTextEdit), info(new QPlainTextEdit),
      fetch(new QPushButton), spinner(new QProgressBar), copy(new QPushButton) {
    // The popup deletes itself after closing, so each opening builds a new one.
    setAttribute(Qt::WA_DeleteOnClose);
    // A click on the opening button closes the panel and does not open it again.
    setAttribute(Qt::WA_NoMouseReplay);
    setFrameShape(QFrame::StyledPanel);
    Theme::applyDarkScheme(this);
    setFixedWidth(panelWidth);

    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(14, 14, 14, 14);
    column->setSpacing(10);

    auto* title = new QLabel(item.displayTitle());
    title->setTextFormat(Qt::PlainText);
    title->setWordWrap(true);
    title->setFont(sized(title->font(), 13, QFont::Bold));
    column->addWidget(title);

    column->addWidget(caption(L("Notities (eigen tekst, bijv. een aankondiging)")));
    notesEdit->setFont(sized(notesEdit->font(), 13));
    notesEdit->setFixedHeight(80);
    notesEdit->setAccessibleName(L("Notities (eigen tekst, bijv. een aankondiging)"));
    const QPalette dark = Theme::darkPalette();
    notesEdit->setStyleSheet(QStringLiteral("QPlainTextEdit { border: 1px solid rgba(255, 255, 255, 38); border-radius: 4px; "
                                            "background: %1; color: %2; }")
                                 .arg(dark.color(QPalette::Base).name(), dark.color(QPalette::Text).name()));
    column->addWidget(notesEdit);

    auto* divider = new QFrame;
    divider->setFrameShape(QFrame::HLine);
    divider->setFrameShadow(QFrame::Plain);
    setTextColor(divider, grey(0.3));
    column->addWidget(divider);

    auto* fetchRow = new QHBoxLayout;
    fetchRow->addWidget(caption(L("Van internet")));
    fetchRow->addStretch(1);
    spinner->setRange(0, 0); // turns while the lookup runs
    spinner->setTextVisible(false);
    spinner->setFixedSize(40, 10);
    fetchRow->addWidget(spinner);
    fetchRow->addWidget(fetch);
    column->addLayout(fetchRow);
    // A lookup needs both artist and title. Checking once is enough, because a popup serves one
    // item for its whole life.
    fetch->setEnabled(!item.artist.isEmpty() && !item.title.isEmpty());
    // The constructor's parameters hide the members of the same name, hence this-> inside the
    // lambda.
    connect(fetch, &QPushButton::clicked, this,
            [this] { this->store.fetch(this->item.artist, this->item.title, path()); });

    info->setReadOnly(true);
    info->setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard);
    info->setFont(sized(info->font(), 12));
    info->setFixedHeight(150);
    info->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    info->setFrameShape(QFrame::NoFrame);
    column->addWidget(info);

    auto* copyRow = new QHBoxLayout;
    copy->setText(L("Info naar notities"));
    copyRow->addWidget(copy);
    copyRow->addStretch(1);
    column->addLayout(copyRow);
    connect(copy, &QPushButton::clicked, this, [this] {
        // Changes the editor only; the store gets the text when the popup hides.
        notesEdit->setPlainText(appended(notesEdit->toPlainText(), this->store.entry(path()).info));
    });

    connect(&store, &TrackInfoStore::versionChanged, this, &TrackInfoDetails::refresh);
    connect(&store, &TrackInfoStore::busyChanged, this, &TrackInfoDetails::refresh);
    // Quitting with the panel open still keeps what was typed.
    connect(qApp, &QCoreApplication::aboutToQuit, this, &QWidget::close);
    refresh();
}

TrackInfoDetails::~TrackInfoDetails() {
    // Destroyed while shown (its window went): the notes are saved all the same.
    if (isVisible()) saveNotes();
}

QString TrackInfoDetails::path() const { return TrackInfoStore::pathOf(item); }

QString TrackInfoDetails::infoText(const QString& info, bool fetched) {
    // Tells a lookup that found nothing from one that never ran.
    if (!info.isEmpty()) return info;
    return fetched ? L("Niets gevonden op MusicBrainz en Wikipedia.") : L("Nog niet opgehaald.");
}

QString TrackInfoDetails::appended(const QString& notes, const QString& info) {
    return notes.isEmpty() ? info : notes + QLatin1Char('\n') + info;
}

void TrackInfoDetails::popUp(QWidget* anchor) {
    // The size has to be settled before the first show, since the placing below uses width() and
    // height().
    adjustSize();
    QPoint at = anchor->mapToGlobal(QPoint(0, anchor->height()));
    if (const QScreen* screen = anchor->screen()) {
        const QRect room = screen->availableGeometry();
        // Keeps the popup within the screen: with a right edge of 1919 and a width of 300, x is at
        // most 1619. The inner max stops the upper bound from falling below the lower one on a
        // narrow screen, which std::clamp does not allow.
        at.setX(std::clamp(at.x(), room.left(), std::max(room.left(), room.right() - width())));
        // Without room below, the popup goes above the button: a button top at 1000 and a height
        // of 400 give y 600.
        if (at.y() + height() > room.bottom()) at.setY(anchor->mapToGlobal(QPoint(0, 0)).y() - height());
    }
    move(at);
    show();
}

void TrackInfoDetails::refresh() {
    // The notes editor is left out of the refresh on purpose: a store signal during typing would
    // otherwise overwrite the text.
    const TrackInfoStore::Entry entry = store.entry(path());
    const bool busy = store.busy().contains(path());
    spinner->setVisible(busy);
    fetch->setVisible(!busy);
    fetch->setText(entry.fetched ? L("Opnieuw ophalen") : L("Ophalen"));
    const QString text = infoText(entry.info, entry.fetched.has_value());
    // Setting the text again would lose the selection and the scroll position, so equal text is
    // left alone.
    if (info->toPlainText() != text) info->setPlainText(text);
    copy->setEnabled(!entry.info.isEmpty());
}

void TrackInfoDetails::showEvent(QShowEvent* event) {
    QFrame::showEvent(event);
    loadNotes();
}

void TrackInfoDetails::hideEvent(QHideEvent* event) {
    QFrame::hideEvent(event);
    saveNotes();
}

void TrackInfoDetails::loadNotes() {
    // A second show must not replace typed text with the stored notes.
    if (loaded) return;
    loaded = true;
    notesEdit->setPlainText(store.entry(path()).notes);
}

void TrackInfoDetails::saveNotes() {
    // Before loading, the editor is empty, and saving it would wipe the stored notes.
    if (!loaded) return;
    // Notes of nothing but spaces are stored as empty, so the row then falls back to the looked-up
    // information.
    store.setNotes(path(), notesEdit->toPlainText().trimmed());
}

} // namespace vorn
