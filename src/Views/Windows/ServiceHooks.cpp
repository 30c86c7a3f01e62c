/*
 * Keeps one process-wide set of callbacks and calls the matching one on every read, so nothing is
 * cached here. A read whose callback is still empty returns a default value instead of throwing
 * std::bad_function_call. Filling in callbacks emits the change signals, which tell connected
 * views to read again.
 */
#include "Views/Windows/ServiceHooks.h"

namespace vorn {

ServiceHooks& ServiceHooks::shared() {
    static ServiceHooks hooks;
    return hooks;
}

void ServiceHooks::setServices(Services given) {
    // An empty function leaves the earlier one in place, so a service can pass a Services with
    // just its own fields set and not erase another's.
    if (given.encoderPhase) services.encoderPhase = std::move(given.encoderPhase);
    if (given.upcoming) services.upcoming = std::move(given.upcoming);
    if (given.trafficSummary) services.trafficSummary = std::move(given.trafficSummary);
    if (given.trafficItems) services.trafficItems = std::move(given.trafficItems);
    if (given.trafficError) services.trafficError = std::move(given.trafficError);
    if (given.plugins) services.plugins = std::move(given.plugins);
    if (given.openStereoTool) services.openStereoTool = std::move(given.openStereoTool);
    // The signals follow the last assignment, so a slot that reads back at once already reaches
    // the new functions. They go out whichever fields were given.
    emit encoderChanged();
    emit upcomingChanged();
    emit trafficChanged();
    emit pluginsChanged();
}

ServiceHooks::EncoderPhase ServiceHooks::encoderPhase() const {
    return services.encoderPhase ? services.encoderPhase() : EncoderPhase{};
}

std::optional<ServiceHooks::UpcomingEvent> ServiceHooks::upcoming() const {
    return services.upcoming ? services.upcoming() : std::nullopt;
}

ServiceHooks::TrafficSummary ServiceHooks::trafficSummary(const QString& province, int minKm, int minDelay) const {
    return services.trafficSummary ? services.trafficSummary(province, minKm, minDelay) : TrafficSummary{};
}

std::vector<ServiceHooks::TrafficItem> ServiceHooks::trafficItems() const {
    return services.trafficItems ? services.trafficItems() : std::vector<TrafficItem>{};
}

std::optional<QString> ServiceHooks::trafficError() const {
    return services.trafficError ? services.trafficError() : std::nullopt;
}

ServiceHooks::Plugins ServiceHooks::plugins() const { return services.plugins ? services.plugins() : Plugins{}; }

void ServiceHooks::openStereoTool() const {
    if (services.openStereoTool) services.openStereoTool();
}

} // namespace vorn
