/*
 * Builds the traffic window's widgets once and then redraws all that varies in a single refresh().
 * A click or a choice only writes a setting; the change signal of the settings then brings control
 * back to refresh(), as do the signals of the feed and the speech service. The filters are read
 * from the settings at each use, so no copy of them can go stale here. inProvince() gives the
 * filtered items of all kinds, from which the segment counts, the summary and the shown list are
 * drawn. build() has to run before the first refresh(), which writes into the widgets it makes.
 */
#include "Views/Traffic/TrafficView.h"

#include "Core/AppLanguage.h"
#include "Core/Settings.h"
#include "Views/Kit/Divider.h"
#include "Views/Kit/ElidedLabel.h"
#include "Views/Kit/SymbolIcon.h"
#include "Views/Kit/WheelGuard.h"
#include "Views/Traffic/TrafficRow.h"

#include <QButtonGroup>
#include <QComboBox>
#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QLocale>
#include <QPushButton>
#include <QScrollArea>
#include <QStackedWidget>
#include <QToolButton>
#include <QVBoxLayout>
#include <algorithm>
#include <cmath>

namespace vorn {

using Item = TrafficInfo::Item;
using Kind = TrafficInfo::Item::Kind;

namespace {

// The order of the segments from left to right. refresh() pairs this array with its texts and with
// the buttons by index, so the three have to keep the same order.
const Kind segmentKinds[] = {Kind::jam, Kind::accident, Kind::closure};

// One entry of a filter box: the Dutch text that is passed through L() when the box is filled, and
// the number that is stored when the entry is chosen.
struct Option {
    const char* label;
    qint64 value;
};
const Option lengthOptions[] = {
    {"Alle files", 0}, {"Files vanaf 2 km", 2}, {"Files vanaf 5 km", 5}, {"Files vanaf 10 km", 10}};
const Option delayOptions[] = {{"Elke vertraging", 0},  {"Meer dan 5 min", 5},   {"Meer dan 10 min", 10},
                               {"Meer dan 15 min", 15}, {"Meer dan 20 min", 20}, {"Meer dan 30 min", 30}};

// Plain text keeps Qt from reading markup into a text that happens to contain it, such as an error
// message in the status line. The secondary colour is set as a palette role, not as a fixed
// colour, so it follows a change of palette.
QLabel* textLabel(const QString& objectName, int pixels, QFont::Weight weight, bool secondary) {
    auto* label = new QLabel;
    label->setObjectName(objectName);
    label->setTextFormat(Qt::PlainText);
    QFont font = label->font();
    font.setPixelSize(pixels);
    font.setWeight(weight);
    label->setFont(font);
    if (secondary) label->setForegroundRole(QPalette::PlaceholderText);
    return label;
}

// The filter bar's controls take their full widths where the window has room and give some
// of it up in a window at its default width.
void preferWidth(QWidget* widget, int width) {
    widget->setMaximumWidth(width);
    // Four fifths in whole numbers: a width of 210 may shrink to 168, one of 160 to 128 and one of
    // 150 to 120.
    widget->setMinimumWidth(width * 4 / 5);
    widget->setSizePolicy(QSizePolicy::Preferred, widget->sizePolicy().verticalPolicy());
}

// The number goes in as qint64 item data, the type that minKm() and minDelay() return, so select()
// can find the entry by its value and the handlers can store it with toLongLong().
QComboBox* choice(const QString& objectName, int width, const Option* options, size_t count) {
    auto* box = wheelGuarded(new QComboBox);
    box->setObjectName(objectName);
    preferWidth(box, width);
    for (size_t i = 0; i < count; ++i) box->addItem(L(options[i].label), options[i].value);
    return box;
}

// A value that is not offered gives index -1 and leaves the box without a selection. A stored
// minimum of 3 km, for example, shows as blank while it goes on filtering.
void select(QComboBox* box, const QVariant& value) { box->setCurrentIndex(box->findData(value)); }

} // namespace

TrafficView::TrafficView(QWidget* parent)
    : TrafficView(TrafficInfo::shared(), TrafficSpeech::shared(), parent) {}

// Takes its two services by reference and keeps them as references, so both have to outlive the
// view.
TrafficView::TrafficView(TrafficInfo& traffic, TrafficSpeech& speech, QWidget* parent)
    : QWidget(parent), traffic(traffic), speech(speech) {
    build();
    refresh();
    connect(&traffic, &TrafficInfo::itemsChanged, this, &TrafficView::refresh);
    connect(&traffic, &TrafficInfo::updatedChanged, this, &TrafficView::refresh);
    connect(&traffic, &TrafficInfo::errorChanged, this, &TrafficView::refresh);
    connect(&speech, &TrafficSpeech::busyChanged, this, &TrafficView::refresh);
    // Every view that writes one of these settings, this one included, is followed at once.
    connect(&Settings::changes(), &SettingsChanges::changed, this, [this](const QString& key) {
        // The prefix lets through changes to the traffic settings and spares the view a rebuild of
        // its rows for any other setting.
        if (key.startsWith(QLatin1String("traffic."))) refresh();
    });
}

// The kind is stored as the text that Item::toString() gives, not as a number. These four read the
// settings anew at each call, which is why refresh() needs no arguments.
QString TrafficView::kind() { return Settings::text(TrafficInfo::Keys::kind, QStringLiteral("jam")); }
QString TrafficView::province() { return Settings::text(TrafficInfo::Keys::province, QString()); }
qint64 TrafficView::minKm() { return Settings::integer(TrafficInfo::Keys::minKm, 0); }
qint64 TrafficView::minDelay() { return Settings::integer(TrafficInfo::Keys::minDelay, 0); }

QList<Item> TrafficView::inProvince() const { return traffic.filtered(province(), minKm(), minDelay()); }

// Kinds are compared as text, so a stored kind that no item has gives an empty list instead of a
// wrong one.
QList<Item> TrafficView::shown() const {
    const QString chosen = kind();
    QList<Item> list;
    for (const Item& item : inProvince())
        if (Item::toString(item.kind) == chosen) list.append(item);
    // The stable sort leaves items that radioOrder ranks equal in the order the feed gave them, so
    // they do not change places between two refreshes of the same data.
    std::stable_sort(list.begin(), list.end(), radioOrder);
    return list;
}

// Names just the filters that are on: 5 km and 10 minutes give "vanaf 5 km, meer dan 10 min
// vertraging", and two zeros give an empty text, which summary() and emptyMessage() test for.
QString TrafficView::filterText() const {
    QStringList parts;
    if (minKm() >= 1) parts << L("vanaf %1 km").arg(minKm());
    if (minDelay() >= 1) parts << L("meer dan %1 min vertraging").arg(minDelay());
    return parts.join(QStringLiteral(", "));
}

// Counts jams whichever segment is chosen, so the line stays the same when the user switches to
// accidents or closures.
QString TrafficView::summary() const {
    int jams = 0;
    double km = 0;
    for (const Item& item : inProvince()) {
        if (item.kind != Kind::jam) continue;
        ++jams;
        km += item.km;
    }
    const QString filters = filterText();
    if (jams == 0) return filters.isEmpty() ? L("Geen files") : L("Geen files %1").arg(filters);
    // Rounded once, after adding up: two jams of 2.4 km make 4.8 and show as 5 km, where rounding
    // each first would give 4.
    const QString total = QString::number(std::llround(km));
    if (jams == 1) return L("1 file · %1 km").arg(total);
    return L("%1 files · %2 km").arg(QString::number(jams), total);
}

// The first case that holds wins. An error therefore hides the time of the last update, and the
// text about fetching appears only while there is neither an error nor an earlier result.
QString TrafficView::statusLine() const {
    if (!TrafficInfo::enabled()) return L("Verkeersinformatie staat uit");
    // U+FE0E after the warning sign asks for its plain text form instead of the coloured emoji.
    if (traffic.error()) return QStringLiteral("⚠\uFE0E ") + *traffic.error();
    if (!traffic.updated()) return L("Ophalen bij NDW …");
    return L("Bijgewerkt %1")
        .arg(QLocale::system().toString(traffic.updated()->time(), QLocale::ShortFormat));
}

// Only the text for jams names the filters, since the length and delay filters are about jams.
QString TrafficView::emptyMessage() const {
    const QString chosen = kind();
    if (chosen == QLatin1String("jam")) {
        const QString filters = filterText();
        return filters.isEmpty() ? L("Geen files op dit moment") : L("Geen files %1").arg(filters);
    }
    if (chosen == QLatin1String("accident")) return L("Geen ongevallen gemeld");
    return L("Geen afsluitingen");
}

// Creates and connects everything once. Texts that depend on data, such as those of the segments,
// the summary and the status, stay empty here until refresh() fills them in.
void TrafficView::build() {
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);

    auto* bar = new QHBoxLayout;
    bar->setContentsMargins(8, 8, 8, 8);
    bar->setSpacing(12);
    auto* segments = new QWidget;
    segments->setMaximumWidth(400); // and no narrower than the segments' texts
    auto* segmentRow = new QHBoxLayout(segments);
    segmentRow->setContentsMargins(0, 0, 0, 0);
    segmentRow->setSpacing(0);
    kinds = new QButtonGroup(this);
    kinds->setExclusive(true);
    for (const Kind each : segmentKinds) {
        auto* segment = new QPushButton;
        segment->setObjectName(QStringLiteral("segment.") + Item::toString(each));
        segment->setCheckable(true);
        segmentRow->addWidget(segment);
        kinds->addButton(segment);
        // clicked comes from a click and not from setChecked(), so refresh() can set the segments
        // without writing the setting again.
        connect(segment, &QPushButton::clicked, this,
                [each] { Settings::setText(TrafficInfo::Keys::kind, Item::toString(each)); });
    }
    bar->addWidget(segments);

    auto* provinceLabel = new QLabel(L("Provincie"));
    bar->addWidget(provinceLabel);
    provinceChoice = wheelGuarded(new QComboBox);
    provinceChoice->setObjectName(QStringLiteral("province"));
    preferWidth(provinceChoice, 210);
    provinceLabel->setBuddy(provinceChoice);
    // activated is sent for a choice by the user only, not for setCurrentIndex(). With
    // currentIndexChanged, filling and selecting in refresh() would write to the settings and
    // start another refresh.
    connect(provinceChoice, &QComboBox::activated, this, [this](int index) {
        Settings::setText(TrafficInfo::Keys::province, provinceChoice->itemData(index).toString());
    });
    bar->addWidget(provinceChoice);

    lengthChoice = choice(QStringLiteral("minKm"), 160, lengthOptions, std::size(lengthOptions));
    lengthChoice->setToolTip(
        L("Alleen files vanaf deze lengte (ongevallen en afsluitingen blijven altijd staan)"));
    connect(lengthChoice, &QComboBox::activated, this, [this](int index) {
        Settings::setInteger(TrafficInfo::Keys::minKm, lengthChoice->itemData(index).toLongLong());
    });
    bar->addWidget(lengthChoice);
    delayChoice = choice(QStringLiteral("minDelay"), 150, delayOptions, std::size(delayOptions));
    delayChoice->setToolTip(
        L("Alleen files met meer dan zoveel minuten vertraging. Een file waarvan NDW geen "
          "vertraging meldt, valt dan ook af. Geldt ook voor het voorlezen."));
    connect(delayChoice, &QComboBox::activated, this, [this](int index) {
        Settings::setInteger(TrafficInfo::Keys::minDelay, delayChoice->itemData(index).toLongLong());
    });
    bar->addWidget(delayChoice);
    // The summary takes the room that is left and is cut short in a narrow window.
    summaryLabel = new ElidedLabel;
    summaryLabel->setObjectName(QStringLiteral("summary"));
    QFont summaryFont = summaryLabel->font();
    summaryFont.setPixelSize(13);
    summaryFont.setWeight(QFont::DemiBold);
    summaryLabel->setFont(summaryFont);
    summaryLabel->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    bar->addWidget(summaryLabel, 1);
    fetchButton = new QToolButton;
    fetchButton->setObjectName(QStringLiteral("fetch"));
    fetchButton->setIcon(SymbolIcon::icon(QStringLiteral("arrow.clockwise")));
    fetchButton->setToolTip(L("Nu ophalen bij NDW"));
    connect(fetchButton, &QToolButton::clicked, this, [this] { traffic.fetch(); });
    bar->addWidget(fetchButton);
    readButton = new QPushButton(L("Voorlezen"));
    readButton->setObjectName(QStringLiteral("read"));
    readButton->setToolTip(
        L("Maakt nu een voorgelezen verkeersbericht (met de huidige provincie en filelengte) en zet "
          "het als volgende in de playlist. Stem en jingles: Instellingen → Algemeen → "
          "Verkeersinformatie."));
    connect(readButton, &QPushButton::clicked, this, [this] { speech.insertNow(); });
    bar->addWidget(readButton);
    column->addLayout(bar);
    column->addWidget(horizontalDivider());

    // The order of adding matters: the scrolling list becomes page 0 and the message page 1, the
    // numbers refresh() switches between.
    area = new QStackedWidget;
    auto* scroll = new QScrollArea;
    scroll->setObjectName(QStringLiteral("list"));
    // Lets the list widget take the width of the scroll area, so the rows grow and shrink with the
    // window.
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    auto* list = new QWidget;
    rows = new QVBoxLayout(list);
    rows->setContentsMargins(12, 6, 12, 6);
    rows->setSpacing(4);
    scroll->setWidget(list);
    area->addWidget(scroll);
    auto* empty = new QWidget;
    auto* emptyColumn = new QVBoxLayout(empty);
    emptyLabel = textLabel(QStringLiteral("empty"), 13, QFont::Normal, true);
    emptyLabel->setAlignment(Qt::AlignCenter);
    // The equal stretches above and below keep the message at half height.
    emptyColumn->addStretch(1);
    emptyColumn->addWidget(emptyLabel);
    emptyColumn->addStretch(1);
    area->addWidget(empty);
    column->addWidget(area, 1);
    column->addWidget(horizontalDivider());

    auto* status = new QHBoxLayout;
    status->setContentsMargins(10, 5, 10, 5);
    statusLabel = textLabel(QStringLiteral("status"), 11, QFont::Normal, true);
    status->addWidget(statusLabel);
    status->addStretch(1);
    QLabel* source = textLabel(QStringLiteral("source"), 11, QFont::Normal, true);
    source->setText(L("Bron: NDW open data"));
    status->addWidget(source);
    column->addLayout(status);
}

void TrafficView::fillProvinces() {
    // Rebuilt only when the table's names differ from what is offered.
    const QStringList names = traffic.provinces();
    QStringList offered;
    // Names start at index 2, after the entry for the whole country and the separator. Without
    // names there is only index 0, so nothing is collected and the comparison with an empty list
    // still holds.
    for (int i = 2; i < provinceChoice->count(); ++i) offered << provinceChoice->itemText(i);
    // The count is tested as well because on the first call both lists can be empty while the
    // entry for the whole country has yet to be added.
    if (provinceChoice->count() > 0 && offered == names) return;
    // Clearing also drops the selection, so refresh() selects the province after this method and
    // not before.
    provinceChoice->clear();
    provinceChoice->addItem(L("Heel Nederland"), QString());
    if (!names.isEmpty()) provinceChoice->insertSeparator(1);
    for (const QString& name : names) provinceChoice->addItem(name, name);
}

// Brings every changing widget in line with the settings, the feed and the speech service. It
// rebuilds the rows from scratch, so no pointer to a row may be kept across a call.
void TrafficView::refresh() {
    const QList<Item> passing = inProvince();
    const QString chosenKind = kind();
    // Counts over the items that pass the filters, so the number on a segment equals the length of
    // the list it opens.
    const auto count = [&passing](Kind wanted) {
        return qlonglong(std::count_if(passing.begin(), passing.end(),
                                       [wanted](const Item& item) { return item.kind == wanted; }));
    };
    const QString segmentTexts[] = {L("Files (%1)").arg(count(Kind::jam)),
                                    L("Ongevallen (%1)").arg(count(Kind::accident)),
                                    L("Afsluitingen (%1)").arg(count(Kind::closure))};
    const QList<QAbstractButton*> buttons = kinds->buttons();
    // An unknown stored kind selects no segment at all.
    kinds->setExclusive(false);
    // buttons() returns the buttons in the order they were added, so index i is the same kind in
    // all three lists. The group is not exclusive during the loop because an exclusive one refuses
    // to uncheck its checked button.
    for (int i = 0; i < buttons.size(); ++i) {
        buttons[i]->setText(segmentTexts[i]);
        buttons[i]->setChecked(Item::toString(segmentKinds[i]) == chosenKind);
    }
    kinds->setExclusive(true);

    fillProvinces();
    select(provinceChoice, province());
    select(lengthChoice, minKm());
    select(delayChoice, minDelay());
    summaryLabel->setFullText(summary());

    const bool busy = speech.busy();
    // Reading aloud has to wait for a first successful update, and a report that is still in the
    // making blocks a second one.
    readButton->setEnabled(!busy && traffic.updated().has_value());
    readButton->setIcon(
        SymbolIcon::icon(busy ? QStringLiteral("hourglass") : QStringLiteral("speaker.wave.2.fill")));

    // takeAt() hands over the layout item, so both it and its widget are deleted here. The stretch
    // at the end is taken out too; it has no widget, and deleting a null pointer does nothing.
    while (QLayoutItem* old = rows->takeAt(0)) {
        delete old->widget();
        delete old;
    }
    const QList<Item> list = shown();
    for (const Item& item : list) rows->addWidget(new TrafficRow(item));
    // Takes up the height that is left, so a short list stays at the top instead of being spread
    // out.
    rows->addStretch(1);
    emptyLabel->setText(emptyMessage());
    area->setCurrentIndex(list.isEmpty() ? 1 : 0);
    statusLabel->setText(statusLine());
}

// The feed is started when the view is shown, so building a view that stays hidden does not start
// it. start() is called again at each later show.
void TrafficView::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    traffic.start();
}

} // namespace vorn
