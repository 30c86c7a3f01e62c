#pragma once

#include <QDateTime>
#include <QObject>
#include <QString>
#include <functional>
#include <optional>
#include <vector>

namespace vorn {

// What the top bar, the control bar and the side panel need of the services above the
// playout layer: the stream encoder, the event scheduler, traffic information, plug-in
// hosting and the Stereo Tool application link. Each of those services fills its part at
// start-up (AppDelegate::wireHooks) and emits its signal here whenever what it reports
// changes; until then the views read an encoder that is off, no upcoming event, no traffic
// data and no plug-ins, and the Stereo Tool button does nothing. Main thread only.
class ServiceHooks : public QObject {
    Q_OBJECT
public:
    struct EncoderPhase {
        enum class Kind { waiting, off, connecting, live };
        Kind kind = Kind::off;
        QString reason; // with waiting
        bool operator==(const EncoderPhase&) const = default;
    };
    struct UpcomingEvent {
        QString name;
        QString kindLabel; // the localised label of the event's kind
        QString summary;
        QDateTime at;      // the next occurrence
    };
    enum class TrafficLevel { noData, clear, jams, heavy };
    struct TrafficSummary {
        TrafficLevel level = TrafficLevel::noData;
        int files = 0;
        double km = 0;
    };
    // One item of the traffic service's last fetch, all kinds, with what the views read.
    struct TrafficItem {
        enum class Kind { jam, accident, closure };
        QString id;
        Kind kind = Kind::jam;
        QString road;
        QString from;
        QString to;
        QString between;
        double km = 0;
        qint64 delay = 0; // whole minutes
    };
    // One plug-in target with at least one slot, in the targets' order (buses, then stream).
    struct PluginTargetLine {
        QString displayName;
        int slotCount = 0;
        double latency = 0; // seconds; 0 without a latency entry
    };
    struct Plugins {
        bool hasPlugins = false;
        std::optional<double> maxLatency; // over the bus targets
        std::vector<PluginTargetLine> targets;
    };

    struct Services {
        std::function<EncoderPhase()> encoderPhase;
        std::function<std::optional<UpcomingEvent>()> upcoming;
        std::function<TrafficSummary(const QString& province, int minKm, int minDelay)> trafficSummary;
        std::function<std::vector<TrafficItem>()> trafficItems; // unfiltered, in the service's order
        std::function<std::optional<QString>()> trafficError;   // the last fetch's error
        std::function<Plugins()> plugins;
        std::function<void()> openStereoTool; // the Stereo Tool application link's open()
    };

    static ServiceHooks& shared();
    void setServices(Services services); // an empty function keeps what was there

    EncoderPhase encoderPhase() const;
    std::optional<UpcomingEvent> upcoming() const;
    TrafficSummary trafficSummary(const QString& province, int minKm, int minDelay) const;
    std::vector<TrafficItem> trafficItems() const;
    std::optional<QString> trafficError() const;
    Plugins plugins() const;
    void openStereoTool() const;

signals:
    void encoderChanged();
    void upcomingChanged();
    void trafficChanged();
    void pluginsChanged();

private:
    ServiceHooks() = default;
    Services services;
};

} // namespace vorn
