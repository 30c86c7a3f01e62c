/*
 * Picks the feed address anew at each call; an empty variable counts as not set.
 */
#include "Core/Endpoints.h"

namespace vorn {

QUrl Endpoints::trafficFeed() {
    const QString fromEnvironment = qEnvironmentVariable("VORN_TRAFFIC_FEED");
    if (!fromEnvironment.isEmpty()) return QUrl(fromEnvironment);
    return QUrl(QStringLiteral("https://opendata.ndw.nu/actueel_beeld.xml.gz"));
}

} // namespace vorn
