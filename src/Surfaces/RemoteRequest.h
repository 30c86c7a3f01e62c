#pragma once

#include <QHash>
#include <QString>
#include <optional>

class QHostAddress;

namespace vorn {

// One parsed request head of the remote-control server. Pure: no sockets here.
struct RemoteRequest {
    QString method; // upper-cased
    QString target;
    QHash<QString, QString> headers; // lower-cased name → value trimmed of blanks and tabs
    QString path;                    // decoded; "/" when the target is no URL
    QHash<QString, QString> query;   // decoded; a later item of a name replaces an earlier one

    // The head is every byte before the first CR LF CR LF. Nothing when the request line
    // has fewer than two pieces (the server answers 400).
    static std::optional<RemoteRequest> parse(const QByteArray& head);

    // True when an Origin header names another scheme's default, host or port than the
    // Host header; "null" and a missing or unreadable Host count as another site.
    // A request without Origin (curl, scripts) is not cross-site.
    bool isCrossSite() const;

    std::optional<QString> header(const QString& lowerName) const;
    std::optional<QString> queryItem(const QString& name) const;

    // The text a client is counted by: IPv4 in dotted form, also when mapped into IPv6.
    static QString hostText(const QHostAddress& address);
};

} // namespace vorn
