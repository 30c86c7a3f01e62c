#pragma once

#include <QUrl>

namespace vorn {

// The outside services the program downloads from, beside the path roots and like them
// overridable by the environment, so tests talk to peers on loopback instead.
class Endpoints {
public:
    // The national road-traffic open-data feed; $VORN_TRAFFIC_FEED when set.
    static QUrl trafficFeed();
};

} // namespace vorn
