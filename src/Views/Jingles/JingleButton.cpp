/*
 * Shows one jingle pad and passes clicks, menu choices and dropped files on to the bank and the
 * slot at this pad's index. The pad keeps no copy of title, colour or play state: signals from
 * slot, deck, station and language ask for an update, and the current values are read again.
 * Drawing has two layers, a face painted by paintFace() and kept per look, and a child widget that
 * shows the live progress. Folders from a drop are expanded on a work queue, and the result
 * returns to the main thread before the bank is touched.
 */
#include "Views/Jingles/JingleButton.h"

#include "Core/AppLanguage.h"
#include "Core/Dialogs.h"
#include "Core/FileFolders.h"
#include "Core/SerialQueue.h"
#include "Core/TimeFormat.h"
#include "Library/PlaylistItemFactory.h"
#include "Playout/Jingles/JingleBank.h"
#include "Playout/Jingles/PadColor.h"
#include "Playout/Station/Station.h"
#include "Views/Kit/FileDropModifier.h"
#include "Views/Kit/LiveViews.h"
#include "Views/Kit/MenuText.h"
#include "Views/Kit/SymbolIcon.h"
#include "Views/Kit/Theme.h"
#include "Views/Windows/AuxWindows.h"

#include <QContextMenuEvent>
#include <QCoreApplication>
#include <QFileDialog>
#include <QFileInfo>
#include <QFontDatabase>
#include <QMenu>
#include <QPainter>
#include <QPainterPath>
#include <QPaintEvent>
#include <QPointer>
#include <cmath>

namespace vorn {

namespace {

// Folders dropped on pads are read here, never on the main thread.
SerialQueue& dropWork() {
    // One queue serves all pads and is made at the first drop.
    static SerialQueue queue(QStringLiteral("Vorn pad drops"));
    return queue;
}

QString checked(bool on, const QString& text) { return (on ? QString::fromUtf8("✓ ") : QStringLiteral("   ")) + text; }

} // namespace

// Height 84 is scale 1. A height of 42 would give 0.5 and is held at 0.85; 168 gives 2, and 300
// would give 3.57 and is held at 2.6.
double JingleButton::scale(double height) { return std::clamp(height / 84.0, 0.85, 2.6); }

// Empty wins over playing. A loaded pad at rest shows a darker shade of its colour, so the full
// colour marks the sounding one.
QColor JingleButton::panelColor(const QColor& pad, bool empty, bool playing) {
    if (empty) return Theme::stateEmpty();
    return playing ? pad : shade(pad, -0.4);
}

// Pre-listening wins over playing when both hold. Transparent means no outline: paintFace() tests
// the alpha and skips the stroke.
QColor JingleButton::outlineColor(bool onPFL, bool playing) {
    if (onPFL) return Theme::warn();
    if (playing) return QColor::fromRgbF(1, 1, 1, 0.85f);
    return Qt::transparent;
}

QString JingleButton::modeSymbol(JingleMode mode) {
    switch (mode) {
    case JingleMode::toggle:
        return {};
    case JingleMode::fade:
        return QStringLiteral("speaker.wave.1");
    case JingleMode::restart:
        return QStringLiteral("backward.end");
    case JingleMode::loop:
        return QStringLiteral("repeat");
    }
    return {};
}

QString JingleButton::timeText(bool playing, bool empty, double remaining, double airLength) {
    if (empty) return {};
    // Rounds up to whole seconds, so the countdown reaches zero only at the end: 12.3 gives 13.
    // The millisecond taken off first keeps a tiny excess from adding a second, so 12.0005 gives
    // 12, and a result below zero is held at 0.
    const auto up = [](double seconds) { return std::ceil(std::max(0.0, seconds - 0.001)); };
    if (playing) return QStringLiteral("-") + TimeFormat::clock(up(remaining));
    return TimeFormat::clock(up(airLength));
}

// The bank and the index must be set before slot() is used in the body. The slot is connected once
// for the life of the button; its deck can change, so deck signals are wired apart, in
// followDeck().
JingleButton::JingleButton(Station& hub, JingleBank& pads, int index, QWidget* parent)
    : QWidget(parent), station(hub), bank(pads), padIndex(index),
      fill(new LiveFillView(QColor::fromRgbF(1, 1, 1, 0.22f), 0, {}, this)) {
    setObjectName(QStringLiteral("pad%1").arg(index + 1));
    setAttribute(Qt::WA_Hover);
    setMinimumWidth(10);
    fill->hide();
    connect(&slot(), &JingleSlot::deckChanged, this, [this] {
        // Follow the new deck first, so that the update reads and listens to the same one.
        followDeck();
        updates.request();
    });
    connect(&slot(), &JingleSlot::titleChanged, this, [this] { updates.request(); });
    connect(&slot(), &JingleSlot::colorIndexChanged, this, [this] { updates.request(); });
    connect(&slot(), &JingleSlot::modeChanged, this, [this] { updates.request(); });
    connect(&station.statusChanges(), &ChangeNotifier::changed, this, [this] { updates.request(); });
    connect(&AppLanguage::shared(), &AppLanguage::didChange, this, [this] { updates.request(); });
    FileDropModifier::apply(this, [this](QList<QUrl> urls) { dropFiles(urls); });
    followDeck();
    apply();
}

JingleSlot& JingleButton::slot() const { return bank.slot(padIndex); }
DeckPlayer& JingleButton::deck() const { return slot().deck(); }

// Has to run whenever the slot gets another deck. The old links are cut first; otherwise a deck no
// longer shown would go on asking for updates, and a second call for the same deck would double
// them. The progress provider holds the deck's plain pointer and is replaced in the same go.
void JingleButton::followDeck() {
    for (const auto& link : deckLinks) disconnect(link);
    deckLinks.clear();
    DeckPlayer* pad = &deck();
    for (auto signal : {&DeckPlayer::stateChanged, &DeckPlayer::itemChanged, &DeckPlayer::positionChanged})
        deckLinks << connect(pad, signal, this, [this] { updates.request(); });
    fill->setProvider([pad] { return pad->liveProgress(); }, fill->color());
}

void JingleButton::setButtonHeight(int height) {
    // The minimum is compared as well, because a layout may have given the widget this very height
    // without it being fixed.
    if (height == this->height() && minimumHeight() == height) return;
    setFixedHeight(height);
    updates.request();
}


QString JingleButton::shownTitle() const { return slot().displayTitle(); }

// The length of 0 passed for an empty pad is never shown, since timeText() returns an empty string
// for it first.
QString JingleButton::shownTime() const {
    const DeckPlayer& pad = deck();
    return timeText(pad.state() == DeckPlayer::State::playing, !pad.item(), pad.remaining(),
                    pad.item() ? pad.item()->airLength() : 0);
}

// Brings everything outside the painted face up to date: the progress layer, tooltip and
// accessible name. The face follows through update(), which only schedules a paint.
void JingleButton::apply() {
    const DeckPlayer& pad = deck();
    const bool playing = pad.state() == DeckPlayer::State::playing;
    fill->setVisible(playing);
    if (playing) fill->refresh();
    const QString file = pad.item() ? QFileInfo(pad.item()->url.path()).fileName() : QString();
    const QString tip = file.isEmpty() ? L("Leeg – sleep een bestand hierheen") : file;
    if (toolTip() != tip) setToolTip(tip);
    setAccessibleName(QString::number(padIndex + 1) + QLatin1Char(' ') + shownTitle() + QLatin1Char(' ') + shownTime());
    update();
}

void JingleButton::resizeEvent(QResizeEvent*) {
    // The fill is a child widget, which Qt clips to this widget's rectangle but not to its painted
    // corners; hence the mask, made anew for each size.
    fill->setGeometry(rect());
    // The fill is clipped to the pad's rounded shape.
    QPainterPath shape;
    shape.addRoundedRect(QRectF(rect()), 5, 5);
    fill->setMask(QRegion(shape.toFillPolygon().toPolygon()));
}

// The face is drawn once per look: the live fill glides over it at display rate, and each
// of its frames repaints the part of the face beneath it.
void JingleButton::paintEvent(QPaintEvent* event) {
    const DeckPlayer& pad = deck();
    // All the changing values are gathered before drawing, and paintFace() takes them from here.
    // Something new that alters the picture belongs in both this struct and the key below, or the
    // kept face would go on showing the old state.
    const Face look{pad.state() == DeckPlayer::State::playing,
                    !pad.item(),
                    station.pflSource() == &pad,
                    PadColor::color(slot().colorIndex()),
                    modeSymbol(slot().mode()),
                    shownTitle(),
                    shownTime()};
    // The warning colour is in the key because the outline and the headphones are drawn in it.
    const size_t key = qHashMulti(0, look.playing, look.empty, look.onPFL, look.padColour.rgba(), look.symbol,
                                  look.title, look.time, Theme::warn().rgba());
    QPainter painter(this);
    drawnFace.draw(painter, event->rect(), size(), devicePixelRatioF(), key,
                   [&](QPainter& facePainter) { paintFace(facePainter, look); });
}

// Paints from back to front: body, rim or glow, texts, then the outline and the headphones on top.
void JingleButton::paintFace(QPainter& painter, const Face& look) const {
    const bool playing = look.playing, empty = look.empty, onPFL = look.onPFL;
    const QColor& padColour = look.padColour;
    const QColor face = panelColor(padColour, empty, playing);
    const double h = height(), s = scale(h), inset = padding(h);

    painter.setRenderHint(QPainter::Antialiasing);
    // Strokes are centred on their path, so half of each pen falls outside it; the inset leaves
    // room for that at the widget's edge.
    const QRectF bounds = QRectF(rect()).adjusted(1, 1, -1, -1);
    QPainterPath shape;
    shape.addRoundedRect(bounds, 5, 5);
    if (empty) {
        // A slot rather than a button: sunken, flat and with a dashed rim, so a loaded pad in
        // the grey colour never looks like an empty one.
        painter.fillPath(shape, shade(face, -0.45));
        painter.setPen(QPen(QColor::fromRgbF(1, 1, 1, 0.18f), 1, Qt::DashLine));
        painter.drawPath(shape);
    } else {
        QLinearGradient gradient(bounds.topLeft(), bounds.bottomLeft());
        gradient.setColorAt(0, shade(face, 0.16));
        gradient.setColorAt(0.5, face);
        gradient.setColorAt(1, shade(face, -0.28));
        painter.fillPath(shape, gradient);
        if (!playing) { // a loaded pad: a rim in its own colour
            QColor rim = shade(padColour, 0.35);
            rim.setAlphaF(0.8f);
            painter.setPen(QPen(rim, 1));
            painter.drawRoundedRect(bounds.adjusted(0.5, 0.5, -0.5, -0.5), 5, 5);
        }
    }
    if (playing) { // the glow of a sounding pad
        QColor glow = padColour;
        glow.setAlphaF(0.6f);
        painter.setPen(QPen(glow, 2));
        painter.drawRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), 6, 6);
    }

    // Text on the face; the live fill lies beneath it as a sibling layer.
    const QRectF content = bounds.adjusted(inset, inset, -inset, -inset);
    QFont number = QFontDatabase::systemFont(QFontDatabase::FixedFont);
    number.setPixelSize(std::max(1, int(std::lround(9 * s))));
    number.setBold(true);
    painter.setFont(number);
    painter.setPen(QColor::fromRgbF(1, 1, 1, empty ? 0.35f : 0.6f));
    painter.drawText(content, Qt::AlignLeft | Qt::AlignTop, QString::number(padIndex + 1));
    if (const QString& symbol = look.symbol; !symbol.isEmpty()) {
        const double size = 9 * s;
        // The opacity holds for all later drawing, so it is put back to 1 after the symbol.
        painter.setOpacity(0.7);
        SymbolIcon::icon(symbol).paint(&painter, QRect(int(content.right() - size), int(content.top()), int(size), int(size)));
        painter.setOpacity(1);
    }

    const QString& time = look.time;
    QFont timeFont = number;
    timeFont.setBold(false);
    timeFont.setPixelSize(std::max(1, int(std::lround(10 * s))));
    // Without a time this is 0 and the title gets that room too.
    const double timeHeight = time.isEmpty() ? 0 : QFontMetricsF(timeFont).height();
    if (!time.isEmpty()) {
        painter.setFont(timeFont);
        painter.setPen(QColor::fromRgbF(1, 1, 1, 0.8f));
        painter.drawText(content, Qt::AlignLeft | Qt::AlignBottom, time);
    }

    // The title: at most two or three lines above the time, shrinking to 70 % before it is cut.
    const QString& title = look.title;
    if (!title.isEmpty()) {
        QFont titleFont;
        titleFont.setWeight(QFont::DemiBold);
        const int lines = titleLines(h);
        const QRectF room(content.left(), content.top(), content.width(), content.height() - timeHeight - 2);
        QRectF used;
        // Tries smaller sizes in steps of 5 % until the wrapped title fits. At scale 1 it runs 13,
        // 12.35, 11.73 and so on to 9.56; the next, 9.08, is below the limit of 9.1 and ends the
        // loop. If none fits, the font and measure of the last try are used.
        for (double size = 13 * s; size >= 13 * s * 0.7; size *= 0.95) {
            titleFont.setPixelSize(std::max(1, int(std::lround(size))));
            const QFontMetricsF metrics(titleFont);
            // The measuring height is far larger than needed, so only the width forces a wrap. The
            // width is tested too, since a single long word can't wrap and would stick out.
            used = metrics.boundingRect(QRectF(0, 0, room.width(), 10000), Qt::TextWordWrap, title);
            if (used.height() <= metrics.lineSpacing() * lines + 0.5 && used.width() <= room.width()) break;
        }
        const QFontMetricsF metrics(titleFont);
        const double height = std::min(used.height(), metrics.lineSpacing() * lines);
        // The box stands on the bottom of the room, so a short title sits just above the time.
        const QRectF box(room.left(), room.bottom() - height, room.width(), height);
        painter.setFont(titleFont);
        painter.setClipRect(box);
        painter.setPen(QColor::fromRgbF(0, 0, 0, 0.5f));
        // The same text in half-transparent black, one pixel lower, is a shadow that keeps the
        // white readable on light pad colours.
        painter.drawText(box.translated(0, 1), Qt::TextWordWrap | Qt::AlignLeft | Qt::AlignBottom, title);
        painter.setPen(Qt::white);
        painter.drawText(box, Qt::TextWordWrap | Qt::AlignLeft | Qt::AlignBottom, title);
        // Clipping has to go off again, or the outline and headphones below would be cut to the
        // title's box.
        painter.setClipping(false);
    }

    const QColor outline = outlineColor(onPFL, playing);
    if (outline.alpha() > 0) {
        painter.setPen(QPen(outline, 2));
        painter.setBrush(Qt::NoBrush);
        // With this further inset, the two-pixel pen covers one to three pixels from the widget's
        // edge and so stays within the bounds.
        painter.drawRoundedRect(bounds.adjusted(1, 1, -1, -1), 5, 5);
    }
    if (onPFL)
        SymbolIcon::icon(QStringLiteral("headphones"), Theme::warn())
            .paint(&painter, QRect(int(bounds.right() - 14), int(bounds.top() + 4), 10, 10));
}

void JingleButton::mousePressEvent(QMouseEvent* event) {
    if (event->button() != Qt::LeftButton) return QWidget::mousePressEvent(event);
    // The pad reacts as the button goes down, not on release. A press is taken once until the
    // release clears the flag. A quick second click counts as a new press, because QWidget's
    // default double-click handler calls this method.
    if (pressed) return;
    pressed = true;
    bank.press(padIndex);
}

void JingleButton::mouseReleaseEvent(QMouseEvent* event) {
    if (event->button() == Qt::LeftButton) pressed = false;
    QWidget::mouseReleaseEvent(event);
}

// What can be chosen is fixed when the menu is made, but the deck may change or empty while it is
// open. The actions therefore ask for the deck again when they run, and the editor action tests
// the item once more.
QMenu* JingleButton::makeContextMenu(QWidget* parent) {
    DeckPlayer& pad = deck();
    const bool playing = pad.state() == DeckPlayer::State::playing;
    const bool empty = !pad.item();
    const bool onPFL = station.pflSource() == &pad;
    auto* menu = new QMenu(parent);
    menu->addAction(L("Stop"), this, [this] { deck().stop(); })->setEnabled(playing);
    menu->addAction(L("Fade-out"), this, [this] { bank.fadeOut(padIndex); })->setEnabled(playing);
    menu->addSeparator();
    menu->addAction(onPFL ? L("PFL uit") : L("PFL (voorbeluisteren)"), this, [this] { station.togglePFL(deck()); })
        ->setEnabled(!empty);
    menu->addAction(L("Audio-editor…"), this, [this] {
            if (deck().item()) AuxWindows::shared().openFileEditor(deck().item()->url);
        })->setEnabled(!empty);
    menu->addSeparator();
    menu->addAction(L("Bestand kiezen…"), this, &JingleButton::chooseFile);
    menu->addAction(L("Kies uit bibliotheek…"), this, [this] {
        // The callback holds the bank and the index instead of this button, so it doesn't depend
        // on the button still existing when a file is picked. The bank must live as long as the
        // picker can call back.
        JingleBank* pads = &bank;
        const int index = padIndex;
        AuxWindows::shared().openLibraryPicker(L("Jingle %1").arg(index + 1), [pads, index](const QUrl& url) {
            if (index < JingleBank::slotCount) pads->assign(url, index);
        });
    });
    menu->addAction(L("Naam wijzigen…"), this, &JingleButton::rename);
    QMenu* colours = menu->addMenu(L("Kleur"));
    const QStringList names = PadColor::names();
    for (int i = 0; i < names.size(); ++i)
        colours->addAction(menuText(names[i]), this, [this, i] {
            // The colour is stored as its position in the list of names, so the order of that list
            // matters. The slot is changed directly, so the bank's change callback is called here
            // by hand; it may be unset.
            slot().setColorIndex(i);
            if (bank.onChange) bank.onChange();
        });
    QMenu* modes = menu->addMenu(L("Modus"));
    for (const JingleMode mode : allJingleModes())
        modes->addAction(checked(slot().mode() == mode, menuText(label(mode))), this, [this, mode] {
            slot().setMode(mode);
            if (bank.onChange) bank.onChange();
        });
    menu->addSeparator();
    menu->addAction(L("Wissen"), this, [this] { bank.clear(padIndex); })->setEnabled(!empty);
    return menu;
}

void JingleButton::contextMenuEvent(QContextMenuEvent* event) {
    QMenu* menu = makeContextMenu(this);
    // popup() returns at once, so nobody is left here to delete the menu; it deletes itself when
    // it closes.
    menu->setAttribute(Qt::WA_DeleteOnClose);
    menu->popup(event->globalPos());
}

void JingleButton::chooseFile() {
    const QUrl url = QFileDialog::getOpenFileUrl(this, L("Bestand kiezen…"),
                                                 QUrl::fromLocalFile(FileFolders::start(FileFolders::audio)),
                                                 Station::audioFileFilter());
    // Cancelling gives an empty address, which leaves both the remembered folder and the pad as
    // they were.
    if (!url.isEmpty()) FileFolders::remember(FileFolders::audio, url.toLocalFile());
    if (!url.isEmpty()) bank.assign(url, padIndex);
}

void JingleButton::rename() {
    const auto text =
        Dialogs::askText(this, L("Naam voor knop %1").arg(padIndex + 1), std::nullopt, shownTitle(), L("OK"));
    // No value means the dialog was cancelled. Any text that comes back, even an empty one, goes
    // to the slot.
    if (!text) return;
    slot().setTitle(*text);
    if (bank.onChange) bank.onChange();
}

// Runs in two steps: the work queue expands the dropped files and folders, then a queued call on
// the application object assigns the first file on the main thread. Further files are ignored, and
// a drop without audio files changes nothing.
void JingleButton::dropFiles(const QList<QUrl>& urls) {
    dropWork().async([urls, view = QPointer<JingleButton>(this)] {
        const QList<QUrl> files = PlaylistItemFactory::expandAudioFiles(urls);
        if (files.isEmpty()) return;
        QMetaObject::invokeMethod(
            QCoreApplication::instance(),
            [view, file = files.first()] {
                // The button may be gone by the time the expansion is done. The guarded pointer is
                // null then, and it is tested only here on the main thread, where widgets are
                // deleted.
                if (view) view->bank.assign(file, view->padIndex);
            },
            Qt::QueuedConnection);
    });
}

} // namespace vorn
