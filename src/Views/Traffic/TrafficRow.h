#pragma once

#include "Traffic/TrafficInfo.h"

#include <QColor>
#include <QString>
#include <QWidget>
#include <optional>
#include <utility>

namespace vorn {

// One traffic item in the traffic panel: its road sign, the direction of travel, a line of
// details, a state badge and, for jams, the length in the colour of the jam's level.
class TrafficRow : public QWidget {
    Q_OBJECT
public:
    explicit TrafficRow(const TrafficInfo::Item& item, QWidget* parent = nullptr);

    const TrafficInfo::Item& item() const { return shown; }

    static QString direction(const TrafficInfo::Item& item);
    static QString detail(const TrafficInfo::Item& item);
    static std::optional<std::pair<QString, QColor>> badge(const TrafficInfo::Item& item);
    static QColor levelColor(const QString& level);
    static QString lengthText(double km);

private:
    TrafficInfo::Item shown;
};

} // namespace vorn
