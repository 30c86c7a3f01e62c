#include "Views/Main/TopBarHooks.h"

namespace vorn {

TopBarHooks& TopBarHooks::shared() {
    static TopBarHooks hooks;
    return hooks;
}

void TopBarHooks::setServices(Services given) {
    if (given.encoderPhase) services.encoderPhase = std::move(given.encoderPhase);
    if (given.upcoming) services.upcoming = std::move(given.upcoming);
    if (given.trafficSummary) services.trafficSummary = std::move(given.trafficSummary);
    if (given.trafficItems) services.trafficItems = std::move(given.trafficItems);
    if (given.trafficError) services.trafficError = std::move(given.trafficError);
    if (given.plugins) services.plugins = std::move(given.plugins);
    if (given.openStereoTool) services.openStereoTool = std::move(given.openStereoTool);
    emit encoderChanged();
    emit upcomingChanged();
    emit trafficChanged();
    emit pluginsChanged();
}

TopBarHooks::EncoderPhase TopBarHooks::encoderPhase() const {
    return services.encoderPhase ? services.encoderPhase() : EncoderPhase{};
}

std::optional<TopBarHooks::UpcomingEvent> TopBarHooks::upcoming() const {
    return services.upcoming ? services.upcoming() : std::nullopt;
}

TopBarHooks::TrafficSummary TopBarHooks::trafficSummary(const QString& province, int minKm, int minDelay) const {
    return services.trafficSummary ? services.trafficSummary(province, minKm, minDelay) : TrafficSummary{};
}

std::vector<TopBarHooks::TrafficItem> TopBarHooks::trafficItems() const {
    return services.trafficItems ? services.trafficItems() : std::vector<TrafficItem>{};
}

std::optional<QString> TopBarHooks::trafficError() const {
    return services.trafficError ? services.trafficError() : std::nullopt;
}

TopBarHooks::Plugins TopBarHooks::plugins() const { return services.plugins ? services.plugins() : Plugins{}; }

void TopBarHooks::openStereoTool() const {
    if (services.openStereoTool) services.openStereoTool();
}

} // namespace vorn
