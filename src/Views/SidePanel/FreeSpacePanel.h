#pragma once

#include <QList>
#include <QPointer>
#include <QString>
#include <QWidget>
#include <optional>

namespace vorn {

class SegmentedControl;
class Station;

// The side panel in the space the jingle grid leaves free: a picker of four tools (search
// the library, information on what plays or comes next, the running hour, the traffic
// jams) over the chosen tool. The choice lives in the settings; the traffic tool is only
// offered while traffic information is on. A tool's view is made afresh each time it is
// shown, so it starts from its first state. Below its least useful height the panel shows
// nothing at all.
class FreeSpacePanel : public QWidget {
    Q_OBJECT
public:
    enum class Tab { search, info, hour, traffic };
    static QString toString(Tab tab); // the stored value: "search", "info", "hour", "traffic"
    static std::optional<Tab> fromString(const QString& text);
    static QString label(Tab tab);  // in the interface language
    static QString symbol(Tab tab); // a name of the symbol table

    struct Keys {
        static inline const QString tab = QStringLiteral("freeSpace.tab");
        static inline const QString trafficOn = QStringLiteral("traffic.enabled");
    };
    static constexpr int minUsefulHeight = 130;

    // The tabs offered, in their order; and the one shown for a stored value: search for a
    // value that names no offered tab (the stored value is left as it is).
    static QList<Tab> tabs(bool trafficOn);
    static Tab tab(const QString& stored, bool trafficOn);

    explicit FreeSpacePanel(Station& station, QWidget* parent = nullptr);

    std::optional<Tab> shownTab() const { return shown; } // none while too low
    QWidget* content() const { return body; }
    SegmentedControl* picker() const { return segments; }

protected:
    void resizeEvent(QResizeEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private:
    void follow();
    QWidget* makeContent(Tab tab);
    bool useful() const { return height() >= minUsefulHeight; }

    Station& station;
    SegmentedControl* segments;
    QList<Tab> offered;
    std::optional<Tab> shown;
    QPointer<QWidget> body;
};

} // namespace vorn
