#pragma once

#include <QByteArray>

class QJsonObject;

namespace vorn {

// One answer of the remote-control server: a status, a content type and a body.
struct RemoteResponse {
    int status = 200;
    QByteArray type;
    QByteArray body;

    static RemoteResponse text(int status, const QByteArray& body);
    static RemoteResponse html(const QByteArray& body);
    // Compact JSON; a number that is not finite is sent as 0 so the document always serialises.
    static RemoteResponse json(int status, const QJsonObject& object);

    static QByteArray reason(int status);
    // The head lines in their fixed order and, unless left out (HEAD), the body.
    QByteArray bytes(bool withBody) const;
};

} // namespace vorn
