/*
 * Shows one main player as a panel and passes its buttons and seeks on to the station and decks.
 * The constructor builds the widgets, then subscribes to changes, then fills them once; apply()
 * reads widgets without checking them, so that order matters. After that, signals only request an
 * update, and apply() writes one snapshot of the state into the widgets. Between updates the times
 * and the bar read their deck through callbacks, which ask shownDeck() on each reading because the
 * pre-listen deck can take the place of the player's own. Layout fitting and text contrast depend
 * on the panel's size, so they run again on a resize.
 */
#include "Views/Players/MainPlayerView.h"

#include "Core/AppLanguage.h"
#include "Core/Settings.h"
#include "Core/TimeFormat.h"
#include "Playout/Station/Station.h"
#include "Views/Kit/Badge.h"
#include "Views/Kit/BevelButtonStyle.h"
#include "Views/Kit/DepthPanel.h"
#include "Views/Kit/LiveViews.h"
#include "Views/Kit/MeterView.h"
#include "Views/Kit/OneLineLabel.h"
#include "Views/Kit/PlainToolTip.h"
#include "Views/Kit/ProgressBar.h"
#include "Views/Kit/SymbolIcon.h"
#include "Views/Kit/Theme.h"
#include "Views/Kit/TimerBox.h"
#include "Views/Players/PFLButton.h"
#include "Views/Players/TransportButton.h"
#include "Views/Playlist/PlaylistRow.h"

#include <QFontDatabase>
#include <QGraphicsDropShadowEffect>
#include <QHBoxLayout>
#include <QLabel>
#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>
#include <QVBoxLayout>

namespace vorn {

namespace {

// A function-local static exists from its first use, so a maker can be set before any panel is
// built. While none is set it is empty, and build() tests for that before calling it.
MainPlayerView::TrackInfoLineMaker& trackInfoLineMaker() {
    static MainPlayerView::TrackInfoLineMaker maker;
    return maker;
}

// Sizes are in pixels, not points, so the text keeps its proportion to the fixed pixel widths and
// heights of the panel.
QFont sized(int pixels, QFont::Weight weight = QFont::Normal) {
    QFont font;
    font.setPixelSize(pixels);
    font.setWeight(weight);
    return font;
}

// Comes to 20. It is set as the spacing of titleRow, and titleRoomBesideTimes() reads it back from
// there.
constexpr int titleGap = 8 + 4 + 8; // the row's spacing around the least space between title and times
// Used by the layout of the boxes and again in titleRoomBesideTimes(); both must take the same
// value or the title's room is miscalculated.
constexpr int introGap = 10;        // between the intro and the remaining box
constexpr int leastCapsule = 40;    // a narrower capsule shows too little to read

QColor introInk(bool runs) { return runs ? QColor::fromRgbF(0.23f, 0.15f, 0.0f) : QColor::fromRgbF(0.54f, 0.56f, 0.63f); }

// The setters here skip unchanged values, because apply() runs again on every position change and
// mostly has nothing new to write.
void setTip(QWidget* widget, const QString& tip) {
    if (widget->toolTip() != tip) widget->setToolTip(tip);
}

// A QIcon cannot be asked which symbol it shows, so the name is kept in a dynamic property. An
// icon set past this function would leave that name stale.
void setSymbol(QAbstractButton* button, const QString& symbol) {
    if (button->property("symbol").toString() == symbol) return;
    button->setProperty("symbol", symbol);
    button->setIcon(SymbolIcon::icon(symbol));
}

// Copies the present style and changes only its tint, so the other settings given in
// transportButton() survive.
void setTint(BevelButton* button, const QColor& tint) {
    if (button->bevelStyle().tint == tint) return;
    BevelButtonStyle look = button->bevelStyle();
    look.tint = tint;
    button->setBevelStyle(look);
}

// The button starts without text or parent: apply() supplies the text, and the layout it is added
// to gives it its parent.
BevelButton* transportButton(int minimumWidth) {
    return new TransportButton(QString(), {grey(0.32), false, true, 30}, minimumWidth);
}

} // namespace

// The state column's face: a gradient of the state colour, the player's stripe on its
// leading edge and a thin dark rim.
class MainPlayerView::StateColumn : public QWidget {
public:
    // The stripe keeps the player's colour for good; only the face follows the state.
    StateColumn(const QColor& player, QWidget* parent) : QWidget(parent), stripe(player) {}
    // Runs for each step of a colour fade; update() lets Qt merge repaints, so no comparison is
    // needed here.
    void setColor(const QColor& color) {
        face = color;
        update();
    }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        QPainterPath shape;
        shape.addRoundedRect(QRectF(rect()), 5, 5);
        // The clip rounds the outer corners of the stripe, which is filled as a plain rectangle.
        painter.setClipPath(shape);
        QLinearGradient gradient(0, 0, 0, height());
        gradient.setColorAt(0, shade(face, -0.25));
        gradient.setColorAt(1, shade(face, -0.45));
        painter.fillPath(shape, gradient);
        painter.fillRect(QRectF(0, 0, 5, height()), stripe);
        // The rim is drawn without the clip and half a pixel inwards, so that its one-pixel line
        // covers whole pixels instead of straddling two.
        painter.setClipping(false);
        painter.setPen(QPen(QColor::fromRgbF(0, 0, 0, 0.35f), 1));
        painter.drawRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), 5, 5);
    }

private:
    QColor face = Theme::stateEmpty();
    QColor stripe;
};

// The amber border of an unlinked end in live mode, over the whole panel; takes no clicks.
class MainPlayerView::FlashBorder : public QWidget {
public:
    explicit FlashBorder(QWidget* parent) : QWidget(parent) {
        setObjectName(QStringLiteral("unlinkedFlash"));
        // The border lies over the whole panel, so without this it would swallow the clicks meant
        // for the buttons and the bar.
        setAttribute(Qt::WA_TransparentForMouseEvents);
        setAttribute(Qt::WA_NoSystemBackground);
    }
    // Called from every apply(), so an unchanged value must not cause a repaint.
    void setOn(bool value) {
        if (value == on) return;
        on = value;
        update();
    }
    bool isOn() const { return on; }

protected:
    void paintEvent(QPaintEvent*) override {
        if (!on) return;
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setPen(QPen(Theme::warn(), 4));
        // A pen of 4 reaches 2 pixels to each side of its path; the inset of 2 keeps the whole
        // stroke inside the widget.
        painter.drawRoundedRect(QRectF(rect()).adjusted(2, 2, -2, -2), 8, 8);
    }

private:
    bool on = false;
};

// Set the maker before building panels: each one asks for its line once, in build(), and a panel
// that already exists does not gain one later.
void MainPlayerView::setTrackInfoLineMaker(TrackInfoLineMaker maker) { trackInfoLineMaker() = std::move(maker); }

MainPlayerView::MainPlayerView(Station& hub, DeckPlayer& deck, BusID busID, QWidget* parent)
    : QWidget(parent), station(hub), own(deck), bus(busID) {
    setObjectName(QStringLiteral("player") + deck.name());
    build();
    follow();
    stateFade.setDuration(150);
    stateFade.setEasingCurve(QEasingCurve::OutCubic);
    connect(&stateFade, &QVariantAnimation::valueChanged, this,
            [this](const QVariant& value) { applyStateColor(value.value<QColor>()); });
    // This first call finds no earlier state colour, so the colour is set at once without a fade.
    apply();
}

PlayerSnapshot MainPlayerView::snapshot() const { return PlayerSnapshot::of(station, own); }

// Yields the pre-listen deck when this player is the pre-listen source and the other conditions of
// showsPFLDeck() hold, otherwise the own deck. Don't keep the reference beyond one reading: the
// answer changes when pre-listening starts or ends.
DeckPlayer& MainPlayerView::shownDeck() const {
    DeckPlayer& pfl = station.pflPlayer();
    return PlayerSnapshot::showsPFLDeck(station.pflSource() == &own, own.isPFL(), pfl.isActive()) ? pfl : own;
}

void MainPlayerView::build() {
    // The background is outside the layout, so resizeEvent() has to give it its size; lowering it
    // keeps it behind the other children.
    background = new DepthPanel(Theme::stateEmpty(), 8, std::nullopt, this);
    background->lower();

    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(8, 8, 8, 8);
    row->setSpacing(8);
    // Kept because titleRoomBesideTimes() takes the margins and spacing from the layout itself, so
    // a change here carries over to that sum.
    panelRow = row;

    // 1. The state column.
    stateColumn = new StateColumn(PlayerSnapshot::playerColor(own.name()), this);
    stateColumn->setFixedWidth(70);
    auto* stateStack = new QVBoxLayout(stateColumn);
    stateStack->setSpacing(3);
    stateStack->addStretch();
    nameLabel = new QLabel(own.name());
    nameLabel->setObjectName(QStringLiteral("deckName"));
    nameLabel->setTextFormat(Qt::PlainText);
    nameLabel->setFont(sized(54, QFont::Black));
    nameLabel->setAlignment(Qt::AlignCenter);
    QPalette white = nameLabel->palette();
    white.setColor(QPalette::WindowText, Qt::white);
    nameLabel->setPalette(white);
    auto* shadow = new QGraphicsDropShadowEffect(nameLabel);
    shadow->setColor(QColor::fromRgbF(0, 0, 0, 0.5f));
    shadow->setBlurRadius(2);
    shadow->setOffset(0, 1);
    nameLabel->setGraphicsEffect(shadow);
    stateStack->addWidget(nameLabel, 0, Qt::AlignHCenter);
    badge = new Badge(QString(), Theme::ready());
    badge->setObjectName(QStringLiteral("badge"));
    stateStack->addWidget(badge, 0, Qt::AlignHCenter);
    stateStack->addStretch();
    row->addWidget(stateColumn);

    // 2. The centre column.
    auto* centre = new QVBoxLayout;
    centre->setSpacing(6);
    titleRow = new QHBoxLayout;
    titleRow->setSpacing(titleGap);
    auto* titleBlock = new QVBoxLayout;
    titleBlock->setContentsMargins(0, 0, 0, 0);
    titleBlock->setSpacing(0);
    title = new OneLineLabel;
    title->setObjectName(QStringLiteral("title"));
    title->setFont(sized(20, QFont::DemiBold));
    titleBlock->addWidget(title);
    artistRow = new QHBoxLayout;
    artistRow->setSpacing(6);
    artist = new OneLineLabel;
    artist->setObjectName(QStringLiteral("artist"));
    artist->setFont(sized(14));
    artist->setForegroundRole(QPalette::PlaceholderText);
    artistRow->addWidget(artist, 1);
    genre = new QLabel;
    genre->setObjectName(QStringLiteral("genre"));
    genre->setTextFormat(Qt::PlainText);
    genre->setFont(sized(10, QFont::Medium));
    // An alpha of 26 out of 255 is about 0.10, the same share that followContrast() uses to work
    // out the capsule's colour. Change both together, or the genre's ink is matched to the wrong
    // background.
    genre->setStyleSheet(QStringLiteral("QLabel { background: rgba(255,255,255,26); border-radius: 7px;"
                                        " padding: 1px 5px; }"));
    genre->setForegroundRole(QPalette::PlaceholderText);
    artistRow->addWidget(genre);
    year = new QLabel;
    year->setObjectName(QStringLiteral("year"));
    year->setTextFormat(Qt::PlainText);
    year->setFont(sized(11));
    year->setForegroundRole(QPalette::PlaceholderText);
    artistRow->addWidget(year);
    titleBlock->addLayout(artistRow);
    streamRow = new QWidget;
    auto* streamLayout = new QHBoxLayout(streamRow);
    streamLayout->setContentsMargins(0, 0, 0, 0);
    streamLayout->setSpacing(4);
    streamIcon = new QLabel;
    streamIcon->setFixedSize(14, 14);
    streamLayout->addWidget(streamIcon);
    streamText = new OneLineLabel;
    streamText->setObjectName(QStringLiteral("streamLine"));
    streamText->setFont(sized(12));
    streamLayout->addWidget(streamText, 1);
    titleBlock->addWidget(streamRow);
    // Without a maker trackInfoLine stays null, so later uses must test it.
    if (trackInfoLineMaker()) {
        trackInfoLine = trackInfoLineMaker()(own);
        trackInfoLine->setObjectName(QStringLiteral("trackInfoLine"));
        titleBlock->addWidget(trackInfoLine);
    }
    auto* titleHolder = new QWidget;
    titleHolder->setLayout(titleBlock);
    titleHolder->setMinimumWidth(0);
    // With the Ignored policy the width a long title asks for does not widen the panel or squeeze
    // the times; the block takes what is left, and fitTitleRow() divides it.
    titleHolder->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    titleRow->addWidget(titleHolder, 1, Qt::AlignTop);

    auto* times = new QVBoxLayout;
    times->setSpacing(6);
    auto* boxes = new QHBoxLayout;
    boxes->setSpacing(introGap);
    // The callback asks for the shown deck at each reading, so the text changes over to the
    // pre-listen deck and back without being set up again.
    introText = new LiveTextView(34, QFont::Bold, introInk(false), Qt::AlignCenter, [this] {
        const DeckPlayer& shown = shownDeck();
        return PlayerSnapshot::introText(shown.item(), shown.livePosition());
    });
    introText->setObjectName(QStringLiteral("introText"));
    introBox = new TimerBox(QStringLiteral("INTRO"), TimerBox::Style::off, introText);
    introBox->setObjectName(QStringLiteral("introBox"));
    boxes->addWidget(introBox);
    remainingText = new LiveTextView(34, QFont::Bold, Qt::white, Qt::AlignCenter,
                                     [this] { return QStringLiteral("-") + shownDeck().timerTexts().down; });
    remainingText->setObjectName(QStringLiteral("remainingText"));
    remainingBox = new TimerBox(L("RESTEREND"), TimerBox::Style::dark, remainingText);
    remainingBox->setObjectName(QStringLiteral("remainingBox"));
    boxes->addWidget(remainingBox);
    times->addLayout(boxes);
    elapsedText = new LiveTextView(13, QFont::Normal, grey(0.55), Qt::AlignRight,
                                   [this] { return shownDeck().timerTexts().up; });
    elapsedText->setObjectName(QStringLiteral("elapsedText"));
    // The times run only while the shown deck plays; every change of its state refreshes them.
    for (LiveTextView* runningTime : {introText, remainingText, elapsedText})
        runningTime->setMoving([this] { return shownDeck().state() == DeckPlayer::State::playing; });
    times->addWidget(elapsedText, 0, Qt::AlignRight);
    titleRow->addLayout(times);
    centre->addLayout(titleRow);
    centre->addStretch();

    bar = new ProgressBar;
    bar->setObjectName(QStringLiteral("progressBar"));
    bar->setFixedHeight(14);
    // The callback reads segmentMode as the last apply() left it, while position and progress come
    // fresh from the deck.
    bar->setLive([this] {
        const DeckPlayer& shown = shownDeck();
        return PlayerSnapshot::liveBar(shown.item(), shown.livePosition(),
                                       shown.state() == DeckPlayer::State::playing, shown.liveProgress(), segmentMode);
    });
    // The target comes from a snapshot taken at the moment of the seek, not from the last update.
    // When seekTarget() gives nothing the seek is dropped; otherwise it goes to the shown deck,
    // which may be the pre-listen one.
    bar->setOnSeek([this](double fraction) {
        if (const auto target = snapshot().seekTarget(fraction)) shownDeck().seek(*target);
    });
    // A child of the bar outside any layout, so apply() places it by hand. It lets the mouse
    // through, so a seek also works where the label lies.
    segmentLabel = new QLabel(bar);
    segmentLabel->setObjectName(QStringLiteral("segmentLabel"));
    segmentLabel->setTextFormat(Qt::PlainText);
    segmentLabel->setFont(sized(9, QFont::Black));
    segmentLabel->setAttribute(Qt::WA_TransparentForMouseEvents);
    QPalette ink = segmentLabel->palette();
    ink.setColor(QPalette::WindowText, QColor::fromRgbF(0, 0, 0, 0.7f));
    segmentLabel->setPalette(ink);
    segmentLabel->move(4, 0);
    segmentLabel->hide();
    centre->addWidget(bar);
    centre->addStretch();
    centre->addLayout(buildButtons());
    row->addLayout(centre, 1);

    // 3. The bus meter.
    meter = new MeterView(bus);
    meter->setObjectName(QStringLiteral("meter"));
    row->addWidget(meter);

    // Made last and raised, so that the border is drawn over all the other children; like the
    // background it gets its size in resizeEvent().
    flash = new FlashBorder(this);
    flash->raise();
}

// The returned layout has no parent yet; build() adds it to the centre column, which then owns it
// and gives the buttons their parent.
QHBoxLayout* MainPlayerView::buildButtons() {
    auto* buttons = new QHBoxLayout;
    buttons->setSpacing(6);
    startButton = transportButton(96);
    startButton->setObjectName(QStringLiteral("startButton"));
    connect(startButton, &QPushButton::clicked, this, &MainPlayerView::startPressed);
    stopButton = transportButton(96);
    stopButton->setObjectName(QStringLiteral("stopButton"));
    connect(stopButton, &QPushButton::clicked, this, [this] { station.stopAndEject(own); });
    fadeButton = transportButton(0);
    fadeButton->setObjectName(QStringLiteral("fadeButton"));
    setSymbol(fadeButton, QStringLiteral("speaker.wave.1.fill"));
    connect(fadeButton, &QPushButton::clicked, this, [this] { station.fadeOut(own); });
    pflButton = new PFLButton(true, [this] { station.togglePFL(own); });
    pflButton->setObjectName(QStringLiteral("pflButton"));
    linkButton = transportButton(0);
    linkButton->setObjectName(QStringLiteral("linkButton"));
    // The item is looked up at the click, since the deck may have been loaded or emptied after the
    // button was made. Without an item nothing happens.
    connect(linkButton, &QPushButton::clicked, this, [this] {
        if (own.item()) station.toggleLink({own.item()->id});
    });
    airLength = new QLabel;
    airLength->setObjectName(QStringLiteral("airLength"));
    airLength->setTextFormat(Qt::PlainText);
    QFont mono = QFontDatabase::systemFont(QFontDatabase::FixedFont);
    mono.setPixelSize(11);
    airLength->setFont(mono);
    airLength->setForegroundRole(QPalette::PlaceholderText);
    // The casts give the list one element type; from pointers to different classes the compiler
    // could not deduce it.
    for (QWidget* button : {static_cast<QWidget*>(startButton), static_cast<QWidget*>(stopButton),
                            static_cast<QWidget*>(fadeButton), static_cast<QWidget*>(pflButton),
                            static_cast<QWidget*>(linkButton)})
        buttons->addWidget(button);
    buttons->addStretch();
    buttons->addWidget(airLength);
    return buttons;
}

// Every source leads to updates.request() rather than straight to apply(), so a new source needs
// only one more connection. With this as the context object, the connections end when the panel is
// destroyed.
void MainPlayerView::follow() {
    const auto later = [this] { updates.request(); };
    connect(&station.statusChanges(), &ChangeNotifier::changed, this, later);
    connect(&station.playlistChanges(), &ChangeNotifier::changed, this, later);
    connect(&station, &Station::autoModeChanged, this, later);
    connect(&station, &Station::warningTimeChanged, this, later);
    connect(&station, &Station::fadeManualChanged, this, later);
    // Both decks are followed because the panel can show either one, and the start or end of
    // pre-listening shows up in the signals of both.
    for (DeckPlayer* deck : {&own, &station.pflPlayer()}) {
        connect(deck, &DeckPlayer::itemChanged, this, later);
        connect(deck, &DeckPlayer::stateChanged, this, later);
        connect(deck, &DeckPlayer::positionChanged, this, later);
        connect(deck, &DeckPlayer::isFadingChanged, this, later);
        connect(deck, &DeckPlayer::isPFLChanged, this, later);
        connect(deck, &DeckPlayer::streamTitleChanged, this, later);
        connect(deck, &DeckPlayer::streamErrorChanged, this, later);
        connect(deck, &DeckPlayer::transitionTargetChanged, this, later);
    }
    // Other settings are ignored; a new setting that changes this panel needs a key beginning with
    // "player." to be noticed.
    connect(&Settings::changes(), &SettingsChanges::changed, this, [this](const QString& key) {
        if (key.startsWith(QStringLiteral("player."))) updates.request();
    });
    connect(&AppLanguage::shared(), &AppLanguage::didChange, this, later);
}


// One snapshot serves the whole pass, so colours, texts and buttons all describe the same moment.
// It may run at any time and as often as needed, since it derives everything from that snapshot.
void MainPlayerView::apply() {
    const PlayerSnapshot s = snapshot();
    const std::optional<PlaylistItem>& item = s.own.item;

    // Colours and the state column.
    const QColor state = s.stateColor();
    // Compares with the target, not with the colour on screen, so updates during a fade don't
    // restart it. On the first call there is no target yet, value_or() makes both ends equal and
    // the colour is set directly.
    if (stateTarget != state) {
        const QColor from = stateTarget.value_or(state);
        stateTarget = state;
        // Stop first: a fade still running would write its own colour over the one set directly
        // below.
        stateFade.stop();
        // A hidden panel has no use for a fade and takes the colour at once.
        if (from == state || !isVisible()) {
            applyStateColor(state);
        } else {
            stateFade.setStartValue(from);
            stateFade.setEndValue(state);
            stateFade.start();
        }
    }
    if (glowing != s.onAir()) {
        glowing = s.onAir();
        background->setGlow(s.onAir() ? std::optional<QColor>(Theme::onAir()) : std::nullopt);
    }
    if (const auto shownBadge = s.badge()) {
        if (badge->text() != shownBadge->text) badge->setText(shownBadge->text);
        if (badge->color() != shownBadge->color) badge->setColor(shownBadge->color);
        badge->setVisible(true);
    } else {
        badge->setVisible(false);
    }

    // The title block.
    title->setLine(item ? item->title : L("— leeg —"));
    artist->setLine(item && !item->artist.isEmpty() ? item->artist : QStringLiteral(" "));
    // Only stored here. fitTitleRow() decides, once the widths are known, whether the capsule
    // shows it whole, shortened or not at all.
    genreText = item && item->genre ? OneLineLabel::oneLine(*item->genre) : QString();
    year->setText(item && item->year ? OneLineLabel::oneLine(*item->year) : QString());
    year->setVisible(item && item->year);
    const auto stream = s.streamLine();
    streamRow->setVisible(stream.has_value());
    if (stream) {
        streamText->setLine(stream->first);
        const QString symbol = stream->second ? QStringLiteral("exclamationmark.triangle.fill")
                                              : QStringLiteral("antenna.radiowaves.left.and.right");
        // The icon's colour needs no check of its own: symbol and colour both follow the same
        // flag, so they change together.
        if (streamIcon->property("symbol").toString() != symbol) {
            streamIcon->setProperty("symbol", symbol);
            streamIcon->setPixmap(SymbolIcon::icon(symbol, stream->second ? Theme::onAir() : grey(0.55)).pixmap(14, 14));
        }
        QPalette ink = streamText->palette();
        ink.setColor(QPalette::WindowText, stream->second ? Theme::onAir() : grey(0.55));
        if (streamText->palette().color(QPalette::WindowText) != ink.color(QPalette::WindowText)) streamText->setPalette(ink);
    }
    // Hidden for a stream and for an empty player.
    if (trackInfoLine) trackInfoLine->setVisible(item && !item->isStream());

    // The times.
    const bool introRuns = s.introRuns();
    const TimerBox::Style introStyle = introRuns ? TimerBox::Style::intro : TimerBox::Style::off;
    if (introBox->style() != introStyle) introBox->setStyle(introStyle);
    // Text source and ink are passed together, so the provider from build() is given again just to
    // change the colour.
    introText->setProvider(
        [this] {
            const DeckPlayer& shown = shownDeck();
            return PlayerSnapshot::introText(shown.item(), shown.livePosition());
        },
        introInk(introRuns));
    remainingBox->setLabel(L(s.remainingLabel()));
    QColor remainingInk = s.remainingColor();
    remainingInk.setAlphaF(float(s.remainingOpacity()));
    remainingText->setProvider([this] { return QStringLiteral("-") + shownDeck().timerTexts().down; }, remainingInk);
    elapsedText->refresh();

    // The bar.
    segmentMode = s.segmentMode();
    // segmentMode has to be stored before the bar is refreshed further down, because the live
    // callback reads it.
    bar->setTint(s.barTint());
    bar->setMarkers(s.markers());
    bar->setProgress(s.shownProgress());
    if (const auto segment = s.barSegment()) {
        segmentLabel->setText(segment->label);
        // The label needs its new size before it is centred. A label 10 high in the bar of 14 ends
        // up at (14 - 10) / 2 = 2.
        segmentLabel->adjustSize();
        segmentLabel->move(4, (bar->height() - segmentLabel->height()) / 2);
        segmentLabel->show();
    } else {
        segmentLabel->hide();
    }
    bar->fill().refresh();

    // The buttons.
    startButton->setText(L(s.startLabel()));
    // While the own deck plays, this button pauses; symbol and tint must match what startPressed()
    // does in the same state.
    setSymbol(startButton, s.own.playing() ? QStringLiteral("pause.fill") : QStringLiteral("play.fill"));
    setTint(startButton, s.own.playing() ? Theme::warn() : Theme::ready());
    startButton->setEnabled(s.transportEnabled());
    stopButton->setText(L(s.stopLabel()));
    // Only the look depends on whether the deck is active; a click calls stopAndEject() either
    // way.
    setSymbol(stopButton, s.own.isActive() ? QStringLiteral("stop.fill") : QStringLiteral("forward.fill"));
    stopButton->setEnabled(s.transportEnabled());
    fadeButton->setText(L("Fade"));
    fadeButton->setEnabled(s.fadeEnabled());
    // The shortcut's digit is 1 for player A and 2 otherwise.
    setTip(fadeButton, L("Fade-out in %1 (Ctrl+Alt+%2)").arg(TimeFormat::precise(s.fadeManual)).arg(s.isPlayerA ? 1 : 2));
    pflButton->setActive(s.isPFLSource);
    pflButton->retranslate();
    pflButton->setEnabled(s.transportEnabled());
    const LinkButtonCase link = s.linkCase();
    linkButton->setText(L(link.label));
    setSymbol(linkButton, link.symbol);
    setTint(linkButton, link.tint);
    setTip(linkButton, L(link.help));
    linkButton->setEnabled(s.linkEnabled());
    airLength->setText(s.airLengthText());

    flash->setOn(s.unlinkedFlashOn());
    // Must come last: it measures the title, artist and year, and reads genreText and the intro
    // box's style, all set above.
    fitTitleRow();
}

// The width left to the title block beside the time column, with or without the intro box.
int MainPlayerView::titleRoomBesideTimes(bool withIntro) const {
    const QMargins margins = panelRow->contentsMargins();
    // Three columns have two gaps between them. With a width of 900, margins of 8 and 8, a state
    // column of 70, a meter of 40 and a spacing of 8, the centre gets 900 - 16 - 70 - 40 - 16 =
    // 758.
    const int centre = width() - margins.left() - margins.right() - stateColumn->width() - meter->width() -
                       2 * panelRow->spacing();
    // Size hints are used instead of present widths, so the sum also holds for an arrangement that
    // is not on screen, such as the intro box being shown again.
    const int boxes = remainingBox->sizeHint().width() + (withIntro ? introBox->sizeHint().width() + introGap : 0);
    // The time column is as wide as its widest line. If the centre is 758 and the times need 250,
    // the title block keeps 758 - 250 - 20 = 488. On a very narrow panel the result can be
    // negative.
    const int times = std::max(boxes, elapsedText->sizeHint().width());
    return centre - times - titleRow->spacing();
}

// The title block has the room first. An intro box with nothing to count down gives its
// place to a title or an artist line that needs it, and the genre capsule narrows, then
// goes, before the artist is cut.
void MainPlayerView::fitTitleRow() {
    const int gap = artistRow->spacing();
    const int artistNeeds = artist->sizeHint().width();
    // isHidden() tells whether the label itself was hidden, even while the panel is not yet on
    // screen; isVisible() would be false for everything then, as in the call from the constructor.
    const int yearNeeds = year->isHidden() ? 0 : year->sizeHint().width() + gap;
    // The capsule's padding and rim, besides its text.
    const int capsuleChrome = genre->sizeHint().width() - genre->fontMetrics().horizontalAdvance(genre->text());
    // Measured from the full genre, not from the label, which may still show a shortened text.
    // Otherwise a narrowed capsule could not grow back.
    const int capsuleNatural =
        genreText.isEmpty() ? 0 : genre->fontMetrics().horizontalAdvance(genreText) + capsuleChrome;
    // The wider of the two lines counts. A title of 300 against an artist of 180, a capsule of 60
    // and a year of 30, with gaps of 6, gives max(300, 180 + 66 + 36) = 300.
    const int blockNeeds = std::max(title->sizeHint().width(),
                                    artistNeeds + (capsuleNatural > 0 ? gap + capsuleNatural : 0) + yearNeeds);

    // A running intro keeps its box whatever the title needs. Otherwise the box stays only if the
    // block fits beside it: a need of 300 with 280 left hides it, which frees its width and
    // introGap.
    const bool introShown =
        introBox->style() != TimerBox::Style::off || blockNeeds <= titleRoomBesideTimes(true);
    // Equal values mean that the present state is the wrong one, so visibility changes only when
    // it has to and the layout is not disturbed for nothing.
    if (introBox->isHidden() == introShown) introBox->setVisible(introShown);

    // The year is taken off first, as it is never shortened; artist and capsule share the rest.
    const int room = titleRoomBesideTimes(introShown) - yearNeeds;
    const int capsule =
        capsuleNatural > 0 ? int(PlaylistRow::genreWidth(capsuleNatural, room, artistNeeds, gap, leastCapsule)) : 0;
    if (capsule > 0) {
        // The text gets the capsule's width less its padding. If it was cut, the tooltip carries
        // the whole genre; if not, the tooltip is emptied so that an earlier one does not linger.
        const QString shown = capsule >= capsuleNatural
                                  ? genreText
                                  : genre->fontMetrics().elidedText(genreText, Qt::ElideRight, capsule - capsuleChrome);
        if (genre->text() != shown) genre->setText(shown);
        if (genre->minimumWidth() != capsule || genre->maximumWidth() != capsule) genre->setFixedWidth(capsule);
        genre->setToolTip(shown == genreText ? QString() : plainToolTip(genreText));
    }
    if (genre->isHidden() == (capsule > 0)) genre->setVisible(capsule > 0);
}

// Serves both the steps of the fade and a direct change. The background goes first, because
// followContrast() reads the new face from it.
void MainPlayerView::applyStateColor(const QColor& color) {
    background->setColor(color);
    stateColumn->setColor(color);
    followContrast();
}

// The secondary texts keep their grey where it reads on the panel's colour and turn lighter
// where it does not (the saturated state colours), each against the face where it sits.
void MainPlayerView::followContrast() {
    constexpr double ratio = 4.6; // 4.5 once the face is drawn in whole 8-bit steps
    // Taken from the panel's palette, not from the labels: theirs may already hold an adjusted
    // ink, and starting from that would keep the greys from returning to normal.
    const QColor quiet = palette().color(QPalette::PlaceholderText);
    // The face is sampled at the height of the text's top edge, so the result depends on the
    // layout and is worked out again after a resize.
    const auto behind = [this](const QWidget* text) {
        return background->faceAt(text->mapTo(this, QPoint(0, 0)).y());
    };
    // A label whose ink is already right is skipped, which spares it a palette change at every
    // step of a fade.
    for (QLabel* text : {static_cast<QLabel*>(artist), year, airLength}) {
        const QColor ink = readableOn(behind(text), quiet, ratio);
        if (text->palette().color(QPalette::PlaceholderText) == ink) continue;
        QPalette shown = text->palette();
        shown.setColor(QPalette::PlaceholderText, ink);
        text->setPalette(shown);
    }
    // The capsule lies a tenth of white over the face.
    const QColor capsule = shade(behind(genre), 0.10);
    const QColor genreInk = readableOn(capsule, QColor(140, 140, 140), ratio);
    if (genre->palette().color(QPalette::PlaceholderText) != genreInk) {
        QPalette shown = genre->palette();
        shown.setColor(QPalette::PlaceholderText, genreInk);
        genre->setPalette(shown);
    }
    elapsedText->setColor(readableOn(behind(elapsedText), grey(0.55), ratio));
}

// Acts on the own deck even while the panel shows the pre-listen deck, unlike a seek on the bar.
// Pausing goes straight to the deck, starting goes through the station, and an empty deck ignores
// the press.
void MainPlayerView::startPressed() {
    switch (own.state()) {
    case DeckPlayer::State::playing:
        own.pause();
        break;
    case DeckPlayer::State::empty:
        break;
    case DeckPlayer::State::ready:
    case DeckPlayer::State::paused:
        station.start(own, true, 0);
        break;
    }
}

void MainPlayerView::resizeEvent(QResizeEvent*) {
    // These two are in no layout and would otherwise keep their old size. The background must be
    // resized before followContrast(), which asks it for the colour at each text's height.
    background->setGeometry(rect());
    flash->setGeometry(rect());
    // A new width changes the room beside the times, so the intro box and the genre capsule may
    // come back or give way.
    fitTitleRow();
    followContrast();
}

} // namespace vorn
