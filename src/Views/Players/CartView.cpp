/*
 * Shows one cart deck as a panel with play button, title, remaining time, progress, loop and
 * meter, and passes the user's actions to the deck or the station. Changes flow one way: a control
 * acts on the deck or station, their signals request an update, and apply() writes a new snapshot
 * into the widgets. A dropped file takes a longer road, through a work queue and back to the main
 * thread. Loading and clearing are refused while the deck is active, and this is checked again at
 * the moment of acting because menus and drops finish later.
 */
#include "Views/Players/CartView.h"

#include "Core/AppLanguage.h"
#include "Core/SerialQueue.h"
#include "Library/PlaylistItemFactory.h"
#include "Playout/Station/Station.h"
#include "Views/Kit/Badge.h"
#include "Views/Kit/BevelButtonStyle.h"
#include "Views/Kit/DepthPanel.h"
#include "Views/Kit/FileDropModifier.h"
#include "Views/Kit/InsetBox.h"
#include "Views/Kit/LiveViews.h"
#include "Views/Kit/MeterView.h"
#include "Views/Kit/OneLineLabel.h"
#include "Views/Kit/ProgressBar.h"
#include "Views/Kit/SymbolIcon.h"
#include "Views/Kit/Theme.h"
#include "Views/Windows/AuxWindows.h"
#include "Views/Players/PFLButton.h"

#include <QCheckBox>
#include <QCoreApplication>
#include <QPointer>
#include <QContextMenuEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QMenu>
#include <QToolButton>
#include <QVBoxLayout>

namespace vorn {

namespace {

QFont sized(int pixels, QFont::Weight weight = QFont::Normal) {
    QFont font;
    font.setPixelSize(pixels);
    font.setWeight(weight);
    return font;
}

// Folders are read here, never on the main thread: a large folder must not hold up the
// automation tick.
SerialQueue& dropWork() {
    // One queue for all carts, made at the first drop.
    static SerialQueue queue(QStringLiteral("Vorn cart drops"));
    return queue;
}

BevelButtonStyle playStyle(bool playing) { return {playing ? grey(0.30) : Theme::ready(), false, true, 44}; }

} // namespace

// build() has to come first: apply() writes to its widgets, and the signals that follow() connects
// lead to them too.
CartView::CartView(Station& hub, DeckPlayer& deck, BusID busID, QWidget* parent)
    : QWidget(parent), station(hub), cart(deck), bus(busID) {
    setObjectName(QStringLiteral("cart") + deck.name());
    build();
    follow();
    FileDropModifier::apply(this, [this](QList<QUrl> urls) { dropFiles(urls); });
    apply();
}

// The preferred height is the layout's minimum, so the panel does not ask for more height than its
// content needs.
QSize CartView::sizeHint() const { return {QWidget::sizeHint().width(), minimumSizeHint().height()}; }

CartSnapshot CartView::snapshot() const { return CartSnapshot::of(station, cart); }

void CartView::build() {
    // The background is a child outside the layout. It is lowered beneath the other widgets, and
    // resizeEvent() keeps it at the panel's size.
    background = new DepthPanel(Theme::stateEmpty(), 8, std::nullopt, this);
    background->lower();
    setMinimumHeight(78);

    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(8, 8, 8, 8);
    row->setSpacing(8);

    playButton = new BevelButton(QString(), playStyle(false));
    playButton->setObjectName(QStringLiteral("playButton"));
    playButton->setIconSize({20, 20});
    playButton->setFixedWidth(22 + 24);
    connect(playButton, &QPushButton::clicked, this, &CartView::playPressed);
    row->addWidget(playButton, 0, Qt::AlignVCenter);

    auto* centre = new QVBoxLayout;
    centre->setSpacing(4);
    auto* header = new QHBoxLayout;
    header->setSpacing(6);
    auto* name = new QLabel(cart.name());
    name->setObjectName(QStringLiteral("cartName"));
    name->setTextFormat(Qt::PlainText);
    name->setFont(sized(12, QFont::Bold));
    header->addWidget(name);
    badge = new Badge(QString(), Theme::onAir());
    badge->setObjectName(QStringLiteral("badge"));
    header->addWidget(badge);
    header->addStretch();
    auto* well = new InsetBox(4);
    well->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    auto* wellLayout = new QHBoxLayout(well);
    wellLayout->setContentsMargins(6, 0, 6, 0);
    remainingText = new LiveTextView(18, QFont::Bold, grey(0.92), Qt::AlignRight,
                                     [this] { return QStringLiteral("-") + cart.timerTexts().down; });
    remainingText->setObjectName(QStringLiteral("remainingText"));
    // The time counts as moving just while the deck plays.
    remainingText->setMoving([this] { return cart.state() == DeckPlayer::State::playing; });
    wellLayout->addWidget(remainingText);
    header->addWidget(well);
    centre->addLayout(header);

    title = new OneLineLabel;
    title->setObjectName(QStringLiteral("title"));
    title->setFont(sized(12));
    centre->addWidget(title);

    auto* bottom = new QHBoxLayout;
    bottom->setSpacing(6);
    bar = new ProgressBar;
    bar->setObjectName(QStringLiteral("progressBar"));
    bar->setFixedHeight(7);
    bar->setLive([this] { return cart.liveProgress(); });
    // The snapshot is taken at the click, so the target fits the item loaded at that moment. When
    // it gives no target, the click does nothing.
    bar->setOnSeek([this](double fraction) {
        if (const auto target = snapshot().seekTarget(fraction)) cart.seek(*target);
    });
    bottom->addWidget(bar, 1);
    loopSwitch = new QCheckBox;
    loopSwitch->setObjectName(QStringLiteral("loopSwitch"));
    loopSwitch->setFont(sized(11));
    // This also fires for changes made in code, which is why apply() blocks the switch's signals
    // while it sets it.
    connect(loopSwitch, &QCheckBox::toggled, this, [this](bool on) { cart.setLoop(on); });
    bottom->addWidget(loopSwitch);
    pflButton = new PFLButton(false, [this] { station.togglePFL(cart); });
    pflButton->setObjectName(QStringLiteral("pflButton"));
    bottom->addWidget(pflButton);
    loadButton = new QToolButton;
    loadButton->setObjectName(QStringLiteral("loadButton"));
    loadButton->setAutoRaise(true);
    loadButton->setIcon(SymbolIcon::icon(QStringLiteral("folder")));
    connect(loadButton, &QToolButton::clicked, this, [this] { station.chooseCartFile(cart); });
    bottom->addWidget(loadButton);
    centre->addLayout(bottom);
    row->addLayout(centre, 1);

    meter = new MeterView(bus);
    meter->setObjectName(QStringLiteral("meter"));
    row->addWidget(meter);
}

// The handlers request an update instead of calling apply() themselves, so a burst of signals does
// not have to write the widgets each time. The panel is the receiver throughout, so the
// connections end with it while the station and the deck live on.
void CartView::follow() {
    const auto later = [this] { updates.request(); };
    connect(&station.statusChanges(), &ChangeNotifier::changed, this, later);
    connect(&station, &Station::warningTimeChanged, this, later);
    connect(&cart, &DeckPlayer::itemChanged, this, later);
    connect(&cart, &DeckPlayer::stateChanged, this, later);
    connect(&cart, &DeckPlayer::positionChanged, this, later);
    connect(&cart, &DeckPlayer::isPFLChanged, this, later);
    connect(&cart, &DeckPlayer::loopChanged, this, [this] {
        // The loop flag is part of the saved state.
        if (isVisible()) station.scheduleSave();
        updates.request();
    });
    // The texts that depend on the language are set in apply(), so a change of language needs
    // nothing more than an update.
    connect(&AppLanguage::shared(), &AppLanguage::didChange, this, later);
}


// One snapshot serves the whole pass, so colour, badge, button and title describe the same moment.
// This runs for position changes as well, hence the comparisons that leave an unchanged
// background, badge, icon or tooltip alone.
void CartView::apply() {
    const CartSnapshot s = snapshot();
    const QColor state = s.stateColor();
    if (shownState != state) {
        shownState = state;
        background->setColor(state);
    }
    if (glowing != s.deck.playing()) {
        glowing = s.deck.playing();
        background->setGlow(s.deck.playing() ? std::optional<QColor>(Theme::onAir()) : std::nullopt);
    }
    if (const auto shownBadge = s.badge()) {
        if (badge->text() != shownBadge->text) badge->setText(shownBadge->text);
        if (badge->color() != shownBadge->color) badge->setColor(shownBadge->color);
        badge->show();
    } else {
        badge->hide();
    }

    const QString symbol = s.playSymbol();
    // The symbol last shown is kept as a property of the button. The bevel style is renewed only
    // along with it, so a playing and a stopped deck need different symbols, or the button would
    // keep its old colour.
    if (playButton->property("symbol").toString() != symbol) {
        playButton->setProperty("symbol", symbol);
        playButton->setIcon(SymbolIcon::icon(symbol));
        playButton->setBevelStyle(playStyle(s.deck.playing()));
    }
    playButton->setEnabled(s.playEnabled());

    // The text source is the one from build(); it is handed over again because the colour goes
    // with it and turns to the on-air colour in the warning time.
    remainingText->setProvider([this] { return QStringLiteral("-") + cart.timerTexts().down; },
                               s.inWarning() ? Theme::onAir() : grey(0.92));
    title->setLine(s.deck.item ? s.deck.item->displayTitle() : L("Sleep een bestand hierheen"));
    title->setForegroundRole(s.deck.item ? QPalette::WindowText : QPalette::PlaceholderText);

    bar->setTint(s.inWarning() ? Theme::onAir() : Theme::progress());
    bar->setProgress(s.deck.progress);
    {
        // Without the blocker, showing the deck's loop flag would come back through toggled as if
        // the user had switched it. The block ends with these braces, so real clicks get through
        // again.
        const QSignalBlocker quiet(loopSwitch);
        loopSwitch->setChecked(cart.loop());
    }
    loopSwitch->setText(L("Loop"));
    pflButton->setActive(s.isPFLSource);
    pflButton->retranslate();
    pflButton->setEnabled(s.playEnabled());
    loadButton->setEnabled(s.loadEnabled());
    const QString loadTip = L("Bestand laden");
    if (loadButton->toolTip() != loadTip) loadButton->setToolTip(loadTip);
}

// A press on a playing cart stops it; in any other state the cart starts from the beginning, also
// when it stood halfway. The state has to be read before stop(), which changes the very thing the
// decision rests on.
void CartView::playPressed() {
    if (station.pflSource() == &cart) station.stopPFL();
    const DeckPlayer::State was = cart.state();
    cart.stop();
    if (was != DeckPlayer::State::playing) cart.play(0);
}

// The entries are switched on or off for the moment the menu is built. The deck can change while
// the menu is open, so the editor entry looks at the item again when chosen, and clear() at
// whether the deck is active.
QMenu* CartView::makeContextMenu(QWidget* parent) {
    const CartSnapshot s = snapshot();
    auto* menu = new QMenu(parent);
    QAction* editor = menu->addAction(L("Audio-editor…"), this, [this] {
        if (cart.item()) AuxWindows::shared().openFileEditor(cart.item()->url);
    });
    editor->setEnabled(s.deck.item.has_value());
    menu->addAction(L("Bestand kiezen…"), this, [this] { station.chooseCartFile(cart); })->setEnabled(s.loadEnabled());
    menu->addAction(L("Kies uit bibliotheek…"), this, [this] {
            // The picker can stay open after this panel is gone, so its callback holds the station
            // and the deck instead of the panel. Both have to outlive the picker. The deck may
            // have been started in the meantime, so it is checked before loading.
            Station* hub = &station;
            DeckPlayer* deck = &cart;
            AuxWindows::shared().openLibraryPicker(cart.name(), [hub, deck](const QUrl& url) {
                if (!deck->isActive()) hub->loadCart(*deck, url);
            });
        })->setEnabled(s.loadEnabled());
    menu->addAction(QStringLiteral("PFL"), this, [this] { station.togglePFL(cart); })->setEnabled(s.playEnabled());
    menu->addAction(L("Fade-out"), this, [this] { station.fadeOut(cart); })->setEnabled(s.deck.playing());
    menu->addSeparator();
    menu->addAction(L("Leegmaken"), this, [this] { clear(); })->setEnabled(s.clearEnabled());
    return menu;
}

void CartView::contextMenuEvent(QContextMenuEvent* event) {
    QMenu* menu = makeContextMenu(this);
    // popup() returns at once, so the menu deletes itself on closing. Otherwise each right-click
    // would leave a menu behind until the panel is destroyed.
    menu->setAttribute(Qt::WA_DeleteOnClose);
    menu->popup(event->globalPos());
}

// Listening stops before the item is ejected, so the station does not keep a source that has just
// been emptied. The save is requested last, when the cart is already empty.
void CartView::clear() {
    if (cart.isActive()) return;
    if (station.pflSource() == &cart) station.stopPFL();
    cart.eject();
    station.scheduleSave();
}

void CartView::dropFiles(const QList<QUrl>& urls) {
    if (cart.isActive()) return;
    // The worker gets a copy of the list and a guarded pointer. It must not use the pointer
    // itself: widgets are destroyed on the main thread, so only a test made there holds while the
    // view is used.
    dropWork().async([urls, view = QPointer<CartView>(this)] {
        // A folder can yield many files, but a cart holds one, so the first is taken. A drop
        // without audio files leaves the cart as it was.
        const QList<QUrl> files = PlaylistItemFactory::expandAudioFiles(urls);
        if (files.isEmpty()) return;
        // Back on the main thread, only while the panel is there; the station's own check
        // covers a cart started meanwhile.
        QMetaObject::invokeMethod(
            QCoreApplication::instance(),
            [view, file = files.first()] {
                if (view) view->station.loadCart(view->cart, file);
            },
            Qt::QueuedConnection);
    });
}

void CartView::resizeEvent(QResizeEvent*) { background->setGeometry(rect()); }

} // namespace vorn
