/*
 * Keeps a picker of tools and the chosen tool's view in step with the stored choice, the traffic
 * setting, the interface language and the panel's height. Each of these triggers ends in follow(),
 * which works out the tab that should be visible and compares it with the one in place. A choice
 * travels through the settings as text: toString() writes it and tab() turns it back into a tab
 * that is on offer. The constructor ends with follow(), which fills the picker and the body for
 * the first time.
 */
#include "Views/SidePanel/FreeSpacePanel.h"

#include "Core/AppLanguage.h"
#include "Core/Settings.h"
#include "Info/TrackInfoStore.h"
#include "Library/Library.h"
#include "Views/Kit/SegmentedControl.h"
#include "Views/Windows/ServiceHooks.h"
#include "Views/SidePanel/FreeHourTab.h"
#include "Views/SidePanel/FreeInfoTab.h"
#include "Views/SidePanel/FreeSearchTab.h"
#include "Views/SidePanel/FreeTrafficTab.h"

#include <QPainter>
#include <QPainterPath>
#include <QVBoxLayout>

namespace vorn {

namespace {

// The picker's order, and the list fromString() and tabs() search; a tab missing here can be
// neither read back nor offered.
constexpr FreeSpacePanel::Tab allTabs[] = {FreeSpacePanel::Tab::search, FreeSpacePanel::Tab::info,
                                           FreeSpacePanel::Tab::hour, FreeSpacePanel::Tab::traffic};

bool trafficOn() { return Settings::flag(FreeSpacePanel::Keys::trafficOn, false); }

} // namespace

// These words are what the settings hold, so changing one makes a stored choice unknown and tab()
// falls back to search.
QString FreeSpacePanel::toString(Tab tab) {
    switch (tab) {
    case Tab::search:
        return QStringLiteral("search");
    case Tab::info:
        return QStringLiteral("info");
    case Tab::hour:
        return QStringLiteral("hour");
    case Tab::traffic:
        return QStringLiteral("traffic");
    }
    return {};
}

// Compares with toString() so that the words stand in one place; the match is exact, and "Search"
// or an empty text gives nullopt.
std::optional<FreeSpacePanel::Tab> FreeSpacePanel::fromString(const QString& text) {
    for (const Tab tab : allTabs)
        if (toString(tab) == text) return tab;
    return std::nullopt;
}

QString FreeSpacePanel::label(Tab tab) {
    switch (tab) {
    case Tab::search:
        return L("Zoeken");
    case Tab::info:
        return L("Info");
    case Tab::hour:
        return L("Uur");
    case Tab::traffic:
        return L("Verkeer");
    }
    return {};
}

QString FreeSpacePanel::symbol(Tab tab) {
    switch (tab) {
    case Tab::search:
        return QStringLiteral("magnifyingglass");
    case Tab::info:
        return QStringLiteral("info.circle");
    case Tab::hour:
        return QStringLiteral("clock");
    case Tab::traffic:
        return QStringLiteral("car");
    }
    return {};
}

QList<FreeSpacePanel::Tab> FreeSpacePanel::tabs(bool withTraffic) {
    QList<Tab> result;
    for (const Tab tab : allTabs)
        if (tab != Tab::traffic || withTraffic) result.append(tab);
    return result;
}

// With traffic off, a stored "traffic" is known but not on offer and gives search; once traffic is
// on again the same stored text gives the traffic tab.
FreeSpacePanel::Tab FreeSpacePanel::tab(const QString& stored, bool withTraffic) {
    const std::optional<Tab> named = fromString(stored);
    return named && tabs(withTraffic).contains(*named) ? *named : Tab::search;
}

FreeSpacePanel::FreeSpacePanel(Station& hub, QWidget* parent)
    : QWidget(parent), station(hub), segments(new SegmentedControl) {
    setObjectName(QStringLiteral("freeSpacePanel"));
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
    auto* stack = new QVBoxLayout(this);
    stack->setContentsMargins(8, 8, 8, 8);
    stack->setSpacing(6);
    segments->setObjectName(QStringLiteral("tabPicker"));
    segments->setMaximumWidth(420);
    stack->addWidget(segments, 0, Qt::AlignLeft);
    connect(segments, &SegmentedControl::chosenByUser, this, [this](int index) {
        // The index counts within offered, not within the enum, and offered is shorter while
        // traffic is off.
        if (index < 0 || index >= int(offered.size())) return;
        Settings::setText(Keys::tab, toString(offered[index]));
        // If the settings signal has already run follow(), this second pass finds wanted equal to
        // shown and leaves the view alone.
        follow();
    });
    connect(&Settings::changes(), &SettingsChanges::changed, this, [this](const QString& key) {
        if (key == Keys::tab || key == Keys::trafficOn) follow();
    });
    connect(&AppLanguage::shared(), &AppLanguage::didChange, this, &FreeSpacePanel::follow);
    follow();
}

void FreeSpacePanel::follow() {
    const bool withTraffic = trafficOn();
    offered = tabs(withTraffic);
    QList<SegmentedControl::Segment> list;
    for (const Tab tab : offered) list.append({label(tab), symbol(tab)});
    // Done before the early return below, so a change of language renews the labels while the
    // tool's view stays, and before setChosen(), whose index refers to this list.
    segments->setSegments(list);

    const std::optional<Tab> wanted =
        useful() ? std::optional<Tab>(tab(Settings::text(Keys::tab, toString(Tab::search)), withTraffic))
                 : std::nullopt;
    segments->setVisible(wanted.has_value());
    if (wanted) segments->setChosen(int(offered.indexOf(*wanted)));
    // Keeps the present view, with whatever the user has typed or scrolled in it.
    if (wanted == shown) return;
    shown = wanted;
    if (body) {
        // Hidden at once so that it takes no room beside its successor; the deletion waits for the
        // event loop, as code of the old view may still be on the call stack.
        body->hide();
        body->deleteLater();
    }
    body = wanted ? makeContent(*wanted) : nullptr;
    if (body) {
        // The panel may be squeezed down to its least useful height, whatever the tool would like.
        body->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Ignored);
        // Only a box layout takes a stretch factor; the cast holds because the constructor
        // installs a QVBoxLayout. Adding the view also gives it its parent.
        static_cast<QVBoxLayout*>(layout())->addWidget(body, 1);
    }
    update();
}

QWidget* FreeSpacePanel::makeContent(Tab tab) {
    switch (tab) {
    case Tab::search:
        return new FreeSearchTab(station, Library::shared());
    case Tab::info:
        return new FreeInfoTab(station, TrackInfoStore::shared());
    case Tab::hour:
        return new FreeHourTab(station);
    case Tab::traffic:
        return new FreeTrafficTab(ServiceHooks::shared());
    }
    return nullptr;
}

void FreeSpacePanel::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    // Acts only when the height crosses the limit: from 200 to 150 nothing happens, from 150 to
    // 129 the tool is removed, and exactly 130 still counts as useful.
    if (useful() != shown.has_value()) follow();
}

void FreeSpacePanel::paintEvent(QPaintEvent*) {
    if (!useful()) return;
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    QPainterPath shape;
    // The half pixel inset puts the middle of the 1 pixel outline on pixel centres, so it is not
    // cut off at the widget's edge.
    shape.addRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), 8, 8);
    painter.fillPath(shape, QColor::fromRgbF(1, 1, 1, 0.04f));
    painter.setPen(QPen(QColor::fromRgbF(1, 1, 1, 0.08f), 1));
    painter.drawPath(shape);
}

} // namespace vorn
