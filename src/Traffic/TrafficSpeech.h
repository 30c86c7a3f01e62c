#pragma once

#include "Traffic/TrafficInfo.h"

#include <QList>
#include <QObject>
#include <QString>
#include <optional>

namespace vorn {

// The spoken traffic report: the bulletin text from the filtered feed items.
class TrafficSpeech : public QObject {
    Q_OBJECT
public:
    // What happens when no jam and no accident qualifies.
    enum class WhenEmpty { shortReport, skip }; // "short" and "skip"
    static QString toString(WhenEmpty value);
    static QList<WhenEmpty> allWhenEmpty();
    static QString label(WhenEmpty value);

    struct Keys {
        static inline const QString accidents = QStringLiteral("traffic.accidents");
        static inline const QString maxItems = QStringLiteral("traffic.maxItems");
        static inline const QString whenEmpty = QStringLiteral("traffic.whenEmpty");
    };

    // The settings the text is made with, as read at the moment of asking.
    struct TextSettings {
        QString province;
        qint64 minKm = 0;
        qint64 minDelay = 0;
        bool accidents = true;
        qint64 maxItems = 8;
        WhenEmpty whenEmpty = WhenEmpty::shortReport;
        static TextSettings stored();
    };

    static TrafficSpeech& shared();

    // The report of the feed's current items under the stored settings; nothing when there
    // is nothing to report and an empty report is skipped. Main thread.
    std::optional<QString> makeText() const;
    // The same for any items and settings.
    static std::optional<QString> reportText(const QList<TrafficInfo::Item>& items, const TextSettings& settings);

    static WhenEmpty whenEmpty();
    static bool includeAccidents();

private:
    TrafficSpeech() = default;
    static QString kmText(double km);
    static QString directionText(const TrafficInfo::Item& item);
    static QString roadText(const QString& road);
};

} // namespace vorn
