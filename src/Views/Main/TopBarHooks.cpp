#include "Views/Main/TopBarHooks.h"

namespace vorn {

TopBarHooks& TopBarHooks::shared() {
    static TopBarHooks hooks;
    return hooks;
}

void TopBarHooks::setReaders(Readers given) {
    if (given.encoderPhase) readers.encoderPhase = std::move(given.encoderPhase);
    if (given.upcoming) readers.upcoming = std::move(given.upcoming);
    if (given.trafficSummary) readers.trafficSummary = std::move(given.trafficSummary);
    if (given.plugins) readers.plugins = std::move(given.plugins);
    emit encoderChanged();
    emit upcomingChanged();
    emit trafficChanged();
    emit pluginsChanged();
}

TopBarHooks::EncoderPhase TopBarHooks::encoderPhase() const {
    return readers.encoderPhase ? readers.encoderPhase() : EncoderPhase{};
}

std::optional<TopBarHooks::UpcomingEvent> TopBarHooks::upcoming() const {
    return readers.upcoming ? readers.upcoming() : std::nullopt;
}

TopBarHooks::TrafficSummary TopBarHooks::trafficSummary(const QString& province, int minKm, int minDelay) const {
    return readers.trafficSummary ? readers.trafficSummary(province, minKm, minDelay) : TrafficSummary{};
}

TopBarHooks::Plugins TopBarHooks::plugins() const { return readers.plugins ? readers.plugins() : Plugins{}; }

} // namespace vorn
