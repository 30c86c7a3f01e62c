/*
 * Lists the traffic jams of the service hooks with a total above them and a button to the larger
 * window. The static functions turn items into sorted jams and texts without touching a widget;
 * refresh() puts their results on screen. It runs once from the constructor and then at each
 * change of traffic or language, and builds all the rows anew each time. The list's layout ends in
 * a stretch that refresh() must leave in place, since it keeps the rows at the top.
 */
#include "Views/SidePanel/FreeTrafficTab.h"

#include "Core/AppLanguage.h"
#include "Views/Kit/OneLineLabel.h"
#include "Views/Kit/Theme.h"
#include "Views/Windows/AuxWindows.h"

#include <QFontDatabase>
#include <QHBoxLayout>
#include "Views/Kit/RoadSign.h"

#include <QLabel>
#include <QPushButton>
#include <QScrollArea>
#include <QVBoxLayout>
#include <algorithm>
#include <cmath>

namespace vorn {

namespace {

QLabel* plain(const QString& name, int pixels, bool monospaced = false) {
    auto* label = new QLabel;
    label->setObjectName(name);
    // A QLabel guesses the format by default; this makes markup in a feed's text appear as typed
    // instead of being interpreted.
    label->setTextFormat(Qt::PlainText);
    QFont font = monospaced ? QFontDatabase::systemFont(QFontDatabase::FixedFont) : label->font();
    font.setPixelSize(pixels);
    label->setFont(font);
    return label;
}

} // namespace

std::vector<FreeTrafficTab::Item> FreeTrafficTab::jams(const std::vector<Item>& items) {
    std::vector<Item> result;
    std::copy_if(items.begin(), items.end(), std::back_inserter(result),
                 [](const Item& item) { return item.kind == Item::Kind::jam; });
    // The sort is stable, so lengths 3, 7, 3 become 7, 3, 3 with the two jams of 3 km in the order
    // they came in.
    std::stable_sort(result.begin(), result.end(), [](const Item& a, const Item& b) { return a.km > b.km; });
    return result;
}

// Rounds after adding: 2.4 and 1.3 km give "2 files · 4 km", although the rows read 2 km and 1 km.
QString FreeTrafficTab::total(const std::vector<Item>& jams) {
    double km = 0;
    for (const Item& jam : jams) km += jam.km;
    // Converting an infinite or NaN sum to an integer is undefined, so such a sum is shown as 0.
    const qint64 rounded = std::isfinite(km) ? qint64(std::round(km)) : 0;
    if (jams.size() == 1) return L("1 file · %1 km").arg(rounded);
    return L("%1 files · %2 km").arg(qint64(jams.size())).arg(rounded);
}

QString FreeTrafficTab::place(const Item& item) {
    if (!item.between.isEmpty()) return item.between;
    return item.from + QStringLiteral(" → ") + item.to;
}

QString FreeTrafficTab::length(const Item& item) {
    return item.km > 0 ? QString::asprintf("%.0f km", item.km) : QString();
}

QString FreeTrafficTab::delay(const Item& item) {
    return item.delay >= 1 ? QStringLiteral("+") + QString::number(item.delay) + QStringLiteral(" min")
                           : QString();
}

// listStack is built on listBlock in the initialiser list, so listBlock must stay declared before
// it in the class.
FreeTrafficTab::FreeTrafficTab(ServiceHooks& services, QWidget* parent)
    : QWidget(parent), hooks(services), totalText(plain(QStringLiteral("trafficTotal"), 13)),
      openButton(new QPushButton), errorText(plain(QStringLiteral("trafficError"), 11)),
      listBlock(new QWidget), listStack(new QVBoxLayout(listBlock)) {
    setObjectName(QStringLiteral("trafficTab"));
    auto* stack = new QVBoxLayout(this);
    stack->setContentsMargins(0, 0, 0, 0);
    stack->setSpacing(4);

    auto* header = new QHBoxLayout;
    QFont bold = totalText->font();
    bold.setWeight(QFont::DemiBold);
    totalText->setFont(bold);
    header->addWidget(totalText);
    header->addStretch(1);
    openButton->setObjectName(QStringLiteral("trafficWindow"));
    QFont small = openButton->font();
    small.setPixelSize(11);
    openButton->setFont(small);
    connect(openButton, &QPushButton::clicked, this, [] { AuxWindows::shared().openTraffic(); });
    header->addWidget(openButton);
    stack->addLayout(header);

    errorText->setWordWrap(true);
    setTextColor(errorText, Theme::onAir());
    stack->addWidget(errorText);

    listStack->setContentsMargins(0, 0, 4, 0);
    listStack->setSpacing(4);
    // The stretch is the last item for good; refresh() inserts rows in front of it.
    listStack->addStretch(1);
    auto* scroll = new QScrollArea;
    scroll->setObjectName(QStringLiteral("trafficScroll"));
    scroll->setWidget(listBlock);
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    scroll->viewport()->setAutoFillBackground(false);
    // Must follow setWidget(), which switches the widget's background filling on; otherwise the
    // list would hide the panel's own background.
    listBlock->setAutoFillBackground(false);
    stack->addWidget(scroll, 1);

    connect(&hooks, &ServiceHooks::trafficChanged, this, &FreeTrafficTab::refresh);
    connect(&AppLanguage::shared(), &AppLanguage::didChange, this, &FreeTrafficTab::refresh);
    refresh();
}

// An error does not empty the list: the message and the jams that the hooks still hold can be seen
// together.
void FreeTrafficTab::refresh() {
    const std::vector<Item> shown = jams(hooks.trafficItems());
    totalText->setText(total(shown));
    openButton->setText(L("Groot venster"));
    const std::optional<QString> error = hooks.trafficError();
    errorText->setText(error.value_or(QString()));
    // Goes by the presence of an error, not by its text, so without one the label takes no room.
    errorText->setVisible(error.has_value());
    // Stops at one item, the stretch. takeAt() hands over the layout item, which does not own its
    // widget, so both are deleted, the widget first because it is reached through the item.
    while (listStack->count() > 1) {
        QLayoutItem* old = listStack->takeAt(0);
        delete old->widget();
        delete old;
    }
    int at = 0;
    for (const Item& jam : shown) listStack->insertWidget(at++, row(jam));
}

// The row has no parent yet; it gets one when refresh() inserts it into the list's layout.
QWidget* FreeTrafficTab::row(const Item& jam) const {
    auto* line = new QWidget;
    line->setObjectName(QStringLiteral("jamRow"));
    auto* layout = new QHBoxLayout(line);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(8);
    auto* road = new RoadSign(OneLineLabel::oneLine(jam.road));
    road->setObjectName(QStringLiteral("road"));
    road->setMinimumWidth(40); // the places of short and long road numbers line up
    layout->addWidget(road);
    auto* where = new OneLineLabel;
    where->setObjectName(QStringLiteral("place"));
    QFont font = where->font();
    font.setPixelSize(13);
    where->setFont(font);
    where->setLine(place(jam));
    // The place takes all spare width, which pushes length and delay to the right edge.
    layout->addWidget(where, 1);
    layout->addSpacing(4);
    // A label is made only when there is text, because an empty one would still cost the layout's
    // spacing of 8.
    if (const QString km = length(jam); !km.isEmpty()) {
        QLabel* label = plain(QStringLiteral("length"), 11, true);
        label->setText(km);
        layout->addWidget(label);
    }
    if (const QString late = delay(jam); !late.isEmpty()) {
        QLabel* label = plain(QStringLiteral("delay"), 11, true);
        label->setText(late);
        setTextColor(label, Theme::warn());
        layout->addWidget(label);
    }
    return line;
}

} // namespace vorn
