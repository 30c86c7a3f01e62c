/*
 * Edits the chain of plugins on one output: the list on the left picks the output, the column on
 * the right shows its slots. Controls that change a chain do not touch the page themselves but
 * call PluginManager, and its change signal leads to a fresh drawing from the manager's state. The
 * member selected ties both halves together: the list highlights it, the chain is looked up by it,
 * and the handlers pass it on. Because a drawing deletes the slot rows, including the one whose
 * button was just clicked, changes are drawn through scheduleRedraw after the event has ended.
 */
#include "Views/Settings/PluginSettings.h"

#include "Core/AppLanguage.h"
#include "Playout/Station/Station.h"
#include "Plugins/PluginManager.h"
#include "Views/Kit/Badge.h"
#include "Views/Kit/ElidedLabel.h"
#include "Views/Kit/MenuButton.h"
#include "Views/Kit/SymbolIcon.h"
#include "Views/Kit/Theme.h"

#include <QCheckBox>
#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QListWidget>
#include <QMenu>
#include <QPainter>
#include <QProgressBar>
#include <QPushButton>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>

namespace vorn {

namespace {

// Both columns have a fixed width. With the margins of 20 on either side and the gap of 14 between
// them, the page needs 20 + 210 + 14 + 526 + 20 = 790 pixels.
constexpr int listWidth = 210;
constexpr int columnWidth = 526;

// Sizes are in pixels and not points, in keeping with the fixed pixel widths of the columns.
QFont sized(int pixels, bool bold = false) {
    QFont font;
    font.setPixelSize(pixels);
    font.setBold(bold);
    return font;
}

// QLabel by default guesses whether a text is rich text. Plugin names and error messages come from
// outside, so the format is pinned to plain text and a name with angle brackets is shown
// literally.
QLabel* plainLabel(const QString& text, QWidget* parent = nullptr) {
    auto* label = new QLabel(text, parent);
    label->setTextFormat(Qt::PlainText);
    return label;
}

QString secondaryStyle() { return QStringLiteral("color: %1;").arg(grey(0.6).name()); }

// A slot row's ground: a faint rounded panel. Painted, not styled, so the row's
// controls keep the window's colours.
class RowPanel : public QWidget {
public:
    using QWidget::QWidget;

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setPen(Qt::NoPen);
        painter.setBrush(QColor(255, 255, 255, 13)); // the text colour at 5 %
        painter.drawRoundedRect(QRectF(rect()), 6, 6);
    }
};

QToolButton* symbolButton(const QString& symbol, const QString& tip, const QString& name) {
    auto* button = new QToolButton;
    button->setIcon(SymbolIcon::icon(symbol));
    button->setToolTip(tip);
    button->setObjectName(name);
    button->setAutoRaise(true);
    return button;
}

} // namespace

PluginSettings::PluginSettings(Station& station, PluginManager& manager, QWidget* parent)
    : QWidget(parent), station(station), manager(manager) {
    auto* page = new QHBoxLayout(this);
    page->setContentsMargins(20, 20, 20, 20);
    page->setSpacing(14);
    page->setAlignment(Qt::AlignTop | Qt::AlignLeft);

    auto* left = new QVBoxLayout;
    left->setSpacing(4);
    auto* outputs = plainLabel(L("Uitgang"));
    outputs->setFont(sized(13, true));
    left->addWidget(outputs);
    targets = new QListWidget;
    targets->setObjectName(QStringLiteral("targets"));
    targets->setFixedWidth(listWidth);
    targets->setSelectionMode(QAbstractItemView::SingleSelection);
    left->addWidget(targets, 1);
    page->addLayout(left);
    connect(targets, &QListWidget::itemClicked, this, [this](QListWidgetItem* item) {
        // The ID is turned into a target of its own before select runs, which matters because
        // select rebuilds the list and deletes the clicked item. An ID that does not parse is
        // ignored.
        if (const auto target = PluginTarget::fromID(item->data(Qt::UserRole).toString())) select(*target);
    });
    // A selection can be changed, never cleared.
    connect(targets, &QListWidget::itemSelectionChanged, this, [this] {
        // Single selection still lets a Ctrl-click deselect the row. The loop then selects the row
        // of the current output again, which fires this signal once more and ends at this test. If
        // the current output is not in the list, no row matches and nothing is selected.
        if (!targets->selectedItems().isEmpty()) return;
        for (int row = 0; row < targets->count(); ++row)
            if (targets->item(row)->data(Qt::UserRole).toString() == selected.id()) targets->item(row)->setSelected(true);
    });

    auto* rightColumn = new QWidget;
    rightColumn->setFixedWidth(columnWidth);
    auto* right = new QVBoxLayout(rightColumn);
    right->setContentsMargins(0, 0, 0, 0);
    right->setSpacing(10);
    right->setAlignment(Qt::AlignTop);
    auto* headerRow = new QHBoxLayout;
    header = plainLabel({});
    header->setObjectName(QStringLiteral("header"));
    header->setFont(sized(14, true));
    latency = plainLabel({});
    latency->setObjectName(QStringLiteral("latency"));
    latency->setStyleSheet(secondaryStyle());
    headerRow->addWidget(header);
    headerRow->addStretch(1);
    headerRow->addWidget(latency);
    right->addLayout(headerRow);

    // The slots have a container of their own, so redrawChain can empty it without touching the
    // header above or the buttons and help below.
    chain = new QWidget;
    chainRows = new QVBoxLayout(chain);
    chainRows->setContentsMargins(0, 0, 0, 0);
    chainRows->setSpacing(6);
    right->addWidget(chain);

    auto* controls = new QHBoxLayout;
    addButton = new MenuButton;
    addButton->setObjectName(QStringLiteral("add"));
    addButton->setText(L("Plugin toevoegen"));
    addButton->setIcon(SymbolIcon::icon(QStringLiteral("plus")));
    addButton->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    // The menu starts empty and is filled each time it is about to open, so it reflects the
    // plugins known at that moment and the page need not rebuild it on every scan.
    addButton->setMenu(new QMenu(addButton));
    connect(addButton->menu(), &QMenu::aboutToShow, this, &PluginSettings::fillAddMenu);
    rescan = new QPushButton(SymbolIcon::icon(QStringLiteral("arrow.clockwise")), L("Opnieuw zoeken"));
    rescan->setObjectName(QStringLiteral("rescan"));
    // In the constructor the bare name means the parameter, which this lambda does not capture;
    // going through this reaches the member.
    connect(rescan, &QPushButton::clicked, this, [this] { this->manager.scan(); });
    spinner = new QProgressBar;
    spinner->setObjectName(QStringLiteral("spinner"));
    // A range from 0 to 0 makes QProgressBar show a moving busy sign instead of a percentage.
    spinner->setRange(0, 0);
    spinner->setFixedSize(48, 10);
    spinner->setTextVisible(false);
    count = plainLabel({});
    count->setObjectName(QStringLiteral("count"));
    count->setStyleSheet(secondaryStyle());
    controls->addWidget(addButton);
    controls->addWidget(rescan);
    controls->addWidget(spinner);
    controls->addStretch(1);
    controls->addWidget(count);
    right->addLayout(controls);

    auto* divider = new QFrame;
    divider->setFrameShape(QFrame::HLine);
    divider->setStyleSheet(QStringLiteral("color: %1;").arg(grey(0.3).name()));
    right->addWidget(divider);

    auto* help = new QVBoxLayout;
    help->setSpacing(6);
    const QString texts[] = {
        L("De plugins zitten tussen de player en zijn uitgang, in de volgorde van boven naar beneden. De meters "
          "tonen het geluid na de plugins."),
        L("Vertraging door plugins wordt getoond in de prestatiemeter. Bij overgangen tussen player A en B "
          "compenseert Vorn het verschil, zodat overgangen uit de editor kloppen."),
        L("LV2- en VST3-plugins draaien in Vorn zelf: loopt een plugin vast, dan stopt Vorn ook. Test een plugin "
          "daarom eerst buiten de uitzending."),
        L("Plugins toevoegen, verwijderen, verplaatsen of aan/uit zetten gaat zonder het geluid te onderbreken. Het "
          "eerste laden van een plugin kan even duren."),
        L("Stream: de plugins bewerken alleen wat naar de Icecast-server gaat, vlak vóór de encoder (na Stereo "
          "Tool, als die de stream ook bewerkt). Handig als er geen Stereo Tool is. De uitzending via de tafel "
          "verandert niet."),
        L("VST3-plugins worden gezocht in /usr/lib/vst3, /usr/local/lib/vst3 en ~/.vst3; LV2-plugins in de gewone "
          "LV2-mappen."),
    };
    for (const QString& text : texts) {
        auto* line = plainLabel(text);
        line->setObjectName(QStringLiteral("help"));
        line->setWordWrap(true);
        line->setFont(sized(12));
        line->setStyleSheet(secondaryStyle());
        help->addWidget(line);
    }
    right->addLayout(help);
    page->addWidget(rightColumn, 0, Qt::AlignTop);

    // The number of carts and the jingle player decide which outputs are listed, so their signals
    // matter here as much as the manager's. The first drawing below is direct, as there are no
    // rows yet that could be in the middle of a click.
    connect(&manager, &PluginManager::changed, this, &PluginSettings::scheduleRedraw);
    connect(&station, &Station::cartCountChanged, this, &PluginSettings::scheduleRedraw);
    connect(&station, &Station::jinglesEnabledChanged, this, &PluginSettings::scheduleRedraw);
    redraw();
}

QString PluginSettings::title() { return L("Plugins"); }

// Works from its arguments alone. Buses other than the carts and jingles are always listed, in the
// order of allBusIDs. Carts come in pairs: a count of 2 passes the test for carts 1 and 2 but not
// the one for 3 and 4, a count of 4 passes both, and 0 passes neither.
QList<PluginTarget> PluginSettings::targetsFor(int cartCount, bool jinglesEnabled) {
    QList<PluginTarget> shown;
    for (const BusID id : allBusIDs()) {
        const bool inUse = (id != BusID::cart1 && id != BusID::cart2 && id != BusID::cart3 && id != BusID::cart4 &&
                            id != BusID::jingles) ||
                           ((id == BusID::cart1 || id == BusID::cart2) && cartCount > 1) ||
                           ((id == BusID::cart3 || id == BusID::cart4) && cartCount > 3) ||
                           (id == BusID::jingles && jinglesEnabled);
        if (inUse) shown << PluginTarget::bus(id);
    }
    // The stream is not one of the buses, so it is added separately and always comes last.
    shown << PluginTarget::stream();
    return shown;
}

QString PluginSettings::latencyText(double seconds) {
    // Written as a negation so that NaN also gives an empty text, as zero and negative values do.
    // A latency of 0.0123 seconds is shown as 12.3 ms.
    if (!(seconds > 0)) return {};
    return L("Vertraging: %1 ms").arg(QString::number(seconds * 1000, 'f', 1));
}

// In a menu text a single ampersand marks the shortcut letter and disappears from view. Doubling
// it makes a plugin called "A&B" appear under its own name.
QString PluginSettings::literal(const QString& text) {
    return QString(text).replace(QLatin1Char('&'), QStringLiteral("&&"));
}

// Both halves are redrawn at once: the list for its highlight, the right column for the chain of
// the new output.
void PluginSettings::select(const PluginTarget& target) {
    selected = target;
    redraw();
}

// Changes arrive from the very controls they redraw: the page is drawn again once the
// click that caused them is over.
void PluginSettings::scheduleRedraw() {
    // Several changes within one event lead to one redraw. The flag is cleared before drawing
    // starts, so a change reported during the drawing schedules another round instead of being
    // lost. The page is the timer's context, so nothing runs once it has been destroyed.
    if (redrawPending) return;
    redrawPending = true;
    QTimer::singleShot(0, this, [this] {
        redrawPending = false;
        redraw();
    });
}

void PluginSettings::redraw() {
    redrawTargets();
    redrawChain();
}

void PluginSettings::redrawTargets() {
    // Clearing removes the items along with the widgets set on them, and with that the highlight.
    // The member selected is not affected and restores it below.
    targets->clear();
    for (const PluginTarget& target : targetsFor(station.cartCount(), station.jinglesEnabled())) {
        auto* item = new QListWidgetItem(targets);
        item->setData(Qt::UserRole, target.id());
        auto* row = new QWidget;
        auto* layout = new QHBoxLayout(row);
        layout->setContentsMargins(6, 3, 6, 3);
        layout->addWidget(plainLabel(target.displayName()));
        layout->addStretch(1);
        const auto found = manager.chains().find(target);
        // An output without an entry and one with an empty chain are treated alike: neither gets a
        // number.
        if (found != manager.chains().end() && !found->second.empty()) {
            auto* capsule = plainLabel(QString::number(found->second.size()));
            capsule->setObjectName(QStringLiteral("badge"));
            QFont digits = sized(11);
            digits.setStyleHint(QFont::Monospace);
            capsule->setFont(digits);
            QColor fill = Theme::accent();
            fill.setAlphaF(0.25f);
            // The colour has to be written with its alpha, since the plain name of a QColor leaves
            // it out and the badge would become opaque.
            capsule->setStyleSheet(QStringLiteral("background: %1; border-radius: 8px; padding: 0 6px;")
                                       .arg(fill.name(QColor::HexArgb)));
            layout->addWidget(capsule);
        }
        // A list item does not take the height of its widget by itself; without this hint the row
        // could be cut off.
        item->setSizeHint(row->sizeHint());
        targets->setItemWidget(item, row);
        // This selects the row but is not a click, so it does not call select and start another
        // redraw.
        if (target == selected) targets->setCurrentItem(item);
    }
}

void PluginSettings::redrawChain() {
    header->setText(selected.displayName());
    const auto latencies = manager.latency().find(selected);
    latency->setText(latencies == manager.latency().end() ? QString() : latencyText(latencies->second));

    // takeAt hands over ownership of the layout item but does not delete the widget in it, so both
    // are deleted here. The widgets go immediately, not through deleteLater, which is why this
    // must not run inside a signal from one of the rows.
    while (QLayoutItem* item = chainRows->takeAt(0)) {
        delete item->widget();
        delete item;
    }
    const auto found = manager.chains().find(selected);
    // A missing chain becomes an empty vector, so everything below has one case to handle. It is a
    // copy, so the rows are built from one fixed state of the chain.
    const std::vector<PluginSlot> chainSlots = found == manager.chains().end() ? std::vector<PluginSlot>() : found->second;
    if (chainSlots.empty()) {
        auto* empty = plainLabel(L("Geen plugins op deze uitgang."));
        empty->setObjectName(QStringLiteral("empty"));
        empty->setAlignment(Qt::AlignCenter);
        empty->setMinimumHeight(60);
        empty->setStyleSheet(secondaryStyle());
        chainRows->addWidget(empty);
    }
    for (size_t i = 0; i < chainSlots.size(); ++i)
        chainRows->addWidget(slotRow(chainSlots[i], int(i), int(chainSlots.size())));

    // The button stops at the store's maximum. The two lines after it are opposites: during a scan
    // the search button is disabled and the busy sign is visible.
    addButton->setEnabled(chainSlots.size() < PluginChainStore::maximumSlots);
    rescan->setEnabled(!manager.scanning());
    spinner->setVisible(manager.scanning());
    count->setText(L("%1 van %2").arg(chainSlots.size()).arg(PluginChainStore::maximumSlots));
}

// Builds the widgets for one slot and connects its buttons. The handlers identify the plugin by
// its ID and not by its index, because the index changes as soon as a slot is moved or removed.
// They read selected when clicked; it still names the output this row belongs to, since select
// redraws the chain immediately.
QWidget* PluginSettings::slotRow(const PluginSlot& slot, int index, int total) {
    auto* row = new RowPanel;
    row->setObjectName(QStringLiteral("slot-%1").arg(index));
    auto* lines = new QVBoxLayout(row);
    lines->setContentsMargins(8, 8, 8, 8);
    lines->setSpacing(3);

    auto* main = new QHBoxLayout;
    main->setSpacing(8);
    auto* position = plainLabel(QString::number(index + 1));
    position->setFixedWidth(18);
    position->setStyleSheet(secondaryStyle());
    main->addWidget(position);
    const bool lv2 = slot.info.kind == PluginKind::lv2;
    QColor kindColour = lv2 ? QColor(40, 110, 255) : QColor(255, 150, 20);
    kindColour.setAlphaF(0.35f);
    auto* kind = new Badge(lv2 ? QStringLiteral("LV2") : QStringLiteral("VST3"), kindColour);
    kind->setObjectName(QStringLiteral("kind"));
    main->addWidget(kind);

    auto* names = new QVBoxLayout;
    names->setSpacing(0);
    auto* name = new ElidedLabel;
    name->setFullText(slot.info.name);
    name->setObjectName(QStringLiteral("name"));
    QFont nameFont = name->font();
    nameFont.setStrikeOut(slot.bypass);
    name->setFont(nameFont);
    names->addWidget(name);
    // Without a vendor the second line is left out altogether, so the name does not share its
    // height with an empty label.
    if (!slot.info.vendor.isEmpty()) {
        auto* vendor = new ElidedLabel;
        vendor->setFullText(slot.info.vendor);
        vendor->setObjectName(QStringLiteral("vendor"));
        vendor->setFont(sized(11));
        vendor->setStyleSheet(secondaryStyle());
        names->addWidget(vendor);
    }
    main->addLayout(names, 1);

    // Copied because slot refers to an element of the local vector in redrawChain, which is gone
    // by the time a button is clicked.
    const QUuid id = slot.id;
    auto* active = new QCheckBox(L("Aan"));
    active->setObjectName(QStringLiteral("active"));
    // The box shows the opposite of bypass: ticked means the plugin is working. It is set before
    // the connection is made, so building the row does not itself call setBypass.
    active->setChecked(!slot.bypass);
    active->setToolTip(L("Uit = overbruggen (het geluid gaat er onbewerkt doorheen)"));
    connect(active, &QCheckBox::toggled, this, [this, id](bool on) { manager.setBypass(!on, id, selected); });
    main->addWidget(active);
    auto* editor = new QPushButton(L("Editor"));
    editor->setObjectName(QStringLiteral("editor"));
    // An editor can only be opened for a plugin that has a unit; while it is loading or has failed
    // to load, the button is disabled.
    editor->setEnabled(bool(manager.unit(id)));
    connect(editor, &QPushButton::clicked, this, [this, id] { manager.openEditor(id, selected); });
    main->addWidget(editor);
    auto* up = symbolButton(QStringLiteral("chevron.up"), L("Omhoog"), QStringLiteral("up"));
    // The first slot cannot go up and the last cannot go down: of three slots, index 2 has its
    // down button disabled because 2 + 1 equals the total. A lone slot has both disabled.
    up->setEnabled(index != 0);
    connect(up, &QToolButton::clicked, this, [this, id] { manager.move(id, selected, -1); });
    main->addWidget(up);
    auto* down = symbolButton(QStringLiteral("chevron.down"), L("Omlaag"), QStringLiteral("down"));
    down->setEnabled(index + 1 != total);
    connect(down, &QToolButton::clicked, this, [this, id] { manager.move(id, selected, +1); });
    main->addWidget(down);
    auto* remove = symbolButton(QStringLiteral("trash"), L("Verwijderen"), QStringLiteral("remove"));
    remove->setIcon(SymbolIcon::icon(QStringLiteral("trash"), QColor(235, 90, 80))); // destructive
    connect(remove, &QToolButton::clicked, this, [this, id] { manager.remove(id, selected); });
    main->addWidget(remove);
    lines->addLayout(main);

    // A slot is in one of three states. A recorded error comes first and brings a retry button, no
    // error and no unit means it is still loading, and otherwise the row has no second line.
    const auto error = manager.errors().find(id);
    if (error != manager.errors().end()) {
        auto* second = new QHBoxLayout;
        // The indent of 26 is the 18 pixels of the position number plus the spacing of 8, so the
        // message starts below the badge.
        second->setContentsMargins(26, 0, 0, 0);
        second->setSpacing(6);
        auto* sign = new QLabel;
        sign->setPixmap(SymbolIcon::icon(QStringLiteral("exclamationmark.triangle.fill"), Theme::warn()).pixmap(14, 14));
        second->addWidget(sign, 0, Qt::AlignTop);
        auto* text = plainLabel(error->second);
        text->setObjectName(QStringLiteral("error"));
        text->setWordWrap(true);
        text->setFont(sized(11));
        text->setStyleSheet(QStringLiteral("color: %1;").arg(Theme::warn().name()));
        second->addWidget(text, 1);
        auto* retry = new QPushButton(L("Opnieuw proberen"));
        retry->setObjectName(QStringLiteral("retry"));
        retry->setFont(sized(11));
        connect(retry, &QPushButton::clicked, this, [this, id] {
            manager.retry(id, selected);
        });
        second->addWidget(retry, 0, Qt::AlignTop);
        lines->addLayout(second);
    } else if (!manager.unit(id)) {
        auto* loading = plainLabel(L("Laden…"));
        loading->setObjectName(QStringLiteral("loading"));
        loading->setFont(sized(11));
        loading->setStyleSheet(secondaryStyle());
        loading->setContentsMargins(26, 0, 0, 0);
        lines->addWidget(loading);
    }
    return row;
}

void PluginSettings::fillAddMenu() {
    QMenu* menu = addButton->menu();
    // Also deletes the actions of the previous opening, which the menu owns, so entries do not
    // pile up.
    menu->clear();
    QList<PluginInfo> lv2, vst3;
    // Splits the plugins by kind and keeps the manager's order within each list. Everything that
    // is not LV2 ends up under VST3, so a third kind would need a list here and a heading below.
    for (const PluginInfo& info : manager.available()) (info.kind == PluginKind::lv2 ? lv2 : vst3) << info;
    if (lv2.isEmpty() && vst3.isEmpty()) {
        // With nothing to offer, one disabled line says why: a search is under way, or it found
        // nothing. Otherwise the menu would open empty.
        menu->addAction(manager.scanning() ? L("Zoeken…") : L("Geen plugins gevonden"))->setEnabled(false);
        return;
    }
    for (const auto& [heading, list] : {std::pair{QStringLiteral("LV2"), lv2}, std::pair{QStringLiteral("VST3"), vst3}}) {
        if (list.isEmpty()) continue;
        menu->addSection(heading);
        // The plugin is copied into the handler, because the lists are local and gone before the
        // user picks an entry. The output is read at that moment through selected, so the plugin
        // joins the chain shown on the page.
        for (const PluginInfo& info : list)
            menu->addAction(literal(info.displayName()), this, [this, info] { manager.add(info, selected); });
    }
}

} // namespace vorn
