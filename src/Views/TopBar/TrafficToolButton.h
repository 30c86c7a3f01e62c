#pragma once

#include "Views/Windows/ServiceHooks.h"

#include <QColor>
#include <QToolButton>

namespace vorn {

// The control bar's traffic button: a car in the colour of the jams that pass the user's
// filters, the summary as help text; a click opens the traffic window.
class TrafficToolButton : public QToolButton {
    Q_OBJECT
public:
    struct Filter {
        QString province; // "traffic.province", empty: the whole country
        int minKm = 0;    // "traffic.minKm"
        int minDelay = 0; // "traffic.minDelay"
        static Filter fromSettings();
    };

    explicit TrafficToolButton(bool labels, QWidget* parent = nullptr);

    static QColor levelColor(ServiceHooks::TrafficLevel level);
    static QString tip(const ServiceHooks::TrafficSummary& summary, const Filter& filter);

private:
    void follow();
    bool labels;
};

} // namespace vorn
