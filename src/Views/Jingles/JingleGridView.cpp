/*
 * Builds the jingle pad panel and keeps its pads sized to the room it gets. The constructor makes
 * the pads once; arrange() then shows as many as the bank's layout asks for, works out their
 * height and sets the scroll pitch. It runs at construction, when the bank's layout changes and
 * when gridRow is resized. snapToRows() relies on the pitch that arrange() leaves in rowPitch.
 * Layout choices go to the bank and come back through its signal, so the panel follows a change
 * made elsewhere as well.
 */
#include "Views/Jingles/JingleGridView.h"

#include "Core/AppLanguage.h"
#include "Core/Settings.h"
#include "Playout/Jingles/JingleBank.h"
#include "Playout/Station/Station.h"
#include "Views/Kit/MeterView.h"
#include "Views/Kit/SymbolIcon.h"
#include "Views/Kit/Theme.h"
#include "Views/Windows/AuxWindows.h"
#include "Views/Jingles/JingleButton.h"
#include "Views/Jingles/JinglePageBar.h"

#include <QEvent>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QMenu>
#include <QPainter>
#include <QScrollArea>
#include <QScrollBar>
#include <QToolButton>
#include <QVBoxLayout>

namespace vorn {

namespace {

// Shared by buttonHeight() and shownRowsHeight(), which have to agree on when the rows stop
// fitting.
constexpr int leastButtonHeight = 48;

// The button has no parent yet; it gets one when the header layout joins the panel. Its text is
// left to retranslate().
QToolButton* headerButton(const char* name, const char* symbol) {
    auto* button = new QToolButton;
    button->setObjectName(QString::fromLatin1(name));
    button->setIcon(SymbolIcon::icon(QString::fromLatin1(symbol)));
    button->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    return button;
}

} // namespace

// The gaps come off before the division: 500 high with 5 rows gives (500 - 24) / 5 = 95. At 200
// high the same rows would get 35, so the least height of 48 wins and the grid is taller than its
// place.
int JingleGridView::buttonHeight(int gridHeight, int rows) {
    rows = std::max(rows, 1);
    return std::max((gridHeight - (rows - 1) * spacing) / rows, leastButtonHeight);
}

// Example: 200 high with 5 rows leaves 35 a row, too little. The pitch is 54, (200 + 6) / 54 gives
// 3 whole rows, and they take 3 × 54 - 6 = 156.
int JingleGridView::shownRowsHeight(int gridHeight, int rows) {
    rows = std::max(rows, 1);
    if ((gridHeight - (rows - 1) * spacing) / rows >= leastButtonHeight) return gridHeight;
    const int pitch = leastButtonHeight + spacing;
    // The spacing is added because the last row has no gap below it: 156 holds three rows, though
    // 156 / 54 is only 2.
    const int whole = std::max(1, (gridHeight + spacing) / pitch);
    return whole * pitch - spacing;
}

QString JingleGridView::layoutTitle(int count) { return L("%1 knoppen").arg(count); }

QString JingleGridView::layoutEntry(int count, int cols, int rows, bool current) {
    // The spaces stand in for the check mark on the other entries.
    return (current ? QString::fromUtf8("✓ ") : QStringLiteral("   ")) +
           L("%1 knoppen (%2 × %3)").arg(count).arg(cols).arg(rows);
}

JingleGridView::JingleGridView(Station& hub, bool isDetached, QWidget* parent)
    : QWidget(parent), station(hub), bank(hub.jingles()), detached(isDetached) {
    setObjectName(detached ? QStringLiteral("jingleGridDetached") : QStringLiteral("jingleGrid"));
    auto* stack = new QVBoxLayout(this);
    stack->setContentsMargins(8, 8, 8, 8);
    stack->setSpacing(6);

    auto* header = new QHBoxLayout;
    heading = new QLabel;
    heading->setTextFormat(Qt::PlainText);
    QFont bold;
    bold.setPixelSize(13);
    bold.setBold(true);
    heading->setFont(bold);
    header->addWidget(heading);
    pages = new JinglePageBar(bank);
    header->addWidget(pages);
    layoutButton = headerButton("layoutMenu", "square.grid.3x3");
    layoutButton->setPopupMode(QToolButton::InstantPopup);
    auto* layoutMenu = new QMenu(layoutButton);
    // Filled anew at each opening, so its check mark follows the layout of now.
    connect(layoutMenu, &QMenu::aboutToShow, this, [this, layoutMenu] { fillLayoutMenu(layoutMenu); });
    layoutButton->setMenu(layoutMenu);
    header->addWidget(layoutButton);
    header->addStretch();
    fadeAll = headerButton("fadeAll", "speaker.wave.1");
    connect(fadeAll, &QToolButton::clicked, this, [this] { bank.fadeAll(); });
    stopAll = headerButton("stopAll", "stop.circle");
    connect(stopAll, &QToolButton::clicked, this, [this] { bank.stopAll(); });
    windowButton = headerButton(detached ? "attach" : "detach",
                                detached ? "rectangle.inset.filled.and.person.filled" : "macwindow.on.rectangle");
    // Detached, the button clears the stored flag and then closes the jingle window if there is
    // one; otherwise it opens that window.
    connect(windowButton, &QToolButton::clicked, this, [this] {
        if (!detached) return AuxWindows::shared().openJingles();
        Settings::setFlag(QStringLiteral("jinglesDetached"), false);
        if (QWidget* window = AuxWindows::shared().window(QStringLiteral("jingles"))) window->close();
    });
    for (QToolButton* button : {fadeAll, stopAll, windowButton}) header->addWidget(button);
    // Here the header's widgets become children of the panel, which then owns them.
    stack->addLayout(header);

    gridRow = new QWidget;
    gridRow->setObjectName(QStringLiteral("jingleGridRow"));
    gridRowLayout = new QHBoxLayout(gridRow);
    gridRowLayout->setContentsMargins(0, 0, 0, 0);
    gridRowLayout->setSpacing(8);
    scroll = new QScrollArea;
    scroll->setObjectName(QStringLiteral("jingleScroll"));
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setWidgetResizable(true);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    scroll->setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    scroll->viewport()->setAutoFillBackground(false);
    gridHolder = new QWidget;
    gridHolder->setAutoFillBackground(false);
    grid = new QGridLayout(gridHolder);
    grid->setContentsMargins(0, 0, 2, 0);
    grid->setSpacing(spacing);
    grid->setAlignment(Qt::AlignTop);
    // Pads are made for all slots up front and live as long as the grid; a layout change only
    // hides, shows and moves them.
    for (int i = 0; i < JingleBank::slotCount; ++i) buttons.push_back(new JingleButton(station, bank, i, gridHolder));
    scroll->setWidget(gridHolder);
    gridRow->installEventFilter(this);
    QScrollBar* rowsBar = scroll->verticalScrollBar();
    // While the slider is dragged the value may rest between rows, so the grid follows the mouse;
    // the release below does the snapping. Wheel and arrow steps snap at once.
    connect(rowsBar, &QScrollBar::valueChanged, this, [this, rowsBar] {
        if (!rowsBar->isSliderDown()) snapToRows();
    });
    connect(rowsBar, &QScrollBar::sliderReleased, this, &JingleGridView::snapToRows);
    gridRowLayout->addWidget(scroll, 1);
    gridRowLayout->addWidget(new MeterView(BusID::jingles));
    stack->addWidget(gridRow, 1);
    setMinimumHeight(110);

    connect(&bank, &JingleBank::layoutIDChanged, this, &JingleGridView::arrange);
    connect(&AppLanguage::shared(), &AppLanguage::didChange, this, &JingleGridView::retranslate);
    retranslate();
    // gridRow has not been laid out yet, so this places the pads; its later Resize event brings
    // the real height.
    arrange();
}

QMenu* JingleGridView::makeLayoutMenu(QWidget* parent) {
    auto* menu = new QMenu(parent);
    fillLayoutMenu(menu);
    return menu;
}

void JingleGridView::fillLayoutMenu(QMenu* menu) {
    menu->clear();
    // The id is captured by value, since the action fires long after the loop's reference is gone.
    for (const JingleBank::Layout& choice : JingleBank::buttonChoices())
        menu->addAction(layoutEntry(choice.count, choice.cols, choice.rows, choice.id() == bank.layoutID()), this,
                        [this, id = choice.id()] { bank.setLayoutID(id); });
}

int JingleGridView::shownButtons() const { return bank.buttonLayout().count; }

void JingleGridView::retranslate() {
    heading->setText(L("Jingles"));
    layoutButton->setText(layoutTitle(bank.buttonLayout().count));
    layoutButton->setToolTip(L("Aantal jingle-knoppen per pagina: minder knoppen = grotere knoppen. De webinterface en "
                               "VtPanel volgen dit; X-Keys en Stream Deck houden 40 plekken per pagina."));
    fadeAll->setText(L("Fade alles"));
    stopAll->setText(L("Stop alles"));
    if (detached) {
        windowButton->setText(L("Terug in hoofdvenster"));
        windowButton->setToolTip(QString());
    } else {
        windowButton->setText(L("Loskoppelen"));
        windowButton->setToolTip(L("Jingles in een eigen venster, bijv. op een tweede scherm"));
    }
}

// Safe to call repeatedly: placing is skipped unless columns or count changed, while heights are
// worked out at each call. The layout needs at least one column and no more pads than there are
// slots, as neither is checked here.
void JingleGridView::arrange() {
    const JingleBank::Layout layout = bank.buttonLayout();
    layoutButton->setText(layoutTitle(layout.count));
    if (layout.cols != arrangedCols || layout.count != arrangedCount) {
        for (JingleButton* button : buttons) grid->removeWidget(button);
        for (int i = 0; i < int(buttons.size()); ++i) {
            const bool shown = i < layout.count;
            buttons[size_t(i)]->setVisible(shown);
            // Pads fill row by row: with 5 columns, pad 7 goes to row 1, column 2.
            if (shown) grid->addWidget(buttons[size_t(i)], i / layout.cols, i % layout.cols);
        }
        // A grid layout remembers stretches, so columns left over from a wider layout are set back
        // to 0, or they would keep taking width.
        for (int col = 0; col < 8; ++col) grid->setColumnStretch(col, col < layout.cols ? 1 : 0);
        arrangedCols = layout.cols;
        arrangedCount = layout.count;
    }
    // The rows shown lie at the top of the grid's place; what is left below them stays free.
    const int given = gridRow->height();
    // For 200 high and 5 rows this is 200 - 156 = 44. As a margin of the whole row it shortens the
    // meter too, so that ends level with the pads.
    const int free = given - shownRowsHeight(given, layout.rows);
    if (gridRowLayout->contentsMargins().bottom() != free) gridRowLayout->setContentsMargins(0, 0, 0, free);
    const int height = buttonHeight(given, layout.rows);
    for (int i = 0; i < layout.count; ++i) buttons[size_t(i)]->setButtonHeight(height);
    // Has to be set before snapToRows(), which divides by it; the least height keeps it above
    // zero.
    rowPitch = height + spacing;
    scroll->verticalScrollBar()->setSingleStep(rowPitch);
    snapToRows();
}

// The grid rests on a row's top edge, so the rows in sight are whole.
void JingleGridView::snapToRows() {
    QScrollBar* rowsBar = scroll->verticalScrollBar();
    // Rounds to the nearest row: with a pitch of 54, a value of 80 goes to 54 and 81 to 108.
    const int snapped = (rowsBar->value() + rowPitch / 2) / rowPitch * rowPitch;
    // setValue() emits valueChanged and so calls this again; that call finds a value on a row
    // edge, or one already at the maximum, and the chain ends.
    if (snapped != rowsBar->value()) rowsBar->setValue(std::min(snapped, rowsBar->maximum()));
}

bool JingleGridView::eventFilter(QObject* watched, QEvent* event) {
    // Only watches: the event is passed on, so gridRow still handles its own resize.
    if (watched == gridRow && event->type() == QEvent::Resize) arrange();
    return QWidget::eventFilter(watched, event);
}

void JingleGridView::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    painter.setBrush(Theme::panel());
    painter.drawRoundedRect(QRectF(rect()), 8, 8);
}

} // namespace vorn
