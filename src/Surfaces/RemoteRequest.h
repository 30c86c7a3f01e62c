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

    // The head is every byte before the empty line that ends it; lines end in CR LF, or
    // in a line feed alone as some clients send them. Nothing when the request line has
    // fewer than two pieces or its target is no path (the server answers 400): an
    // origin-form target of printable ASCII without backslashes that parses as a URL
    // path, or "*" for OPTIONS.
    static std::optional<RemoteRequest> parse(const QByteArray& head);
    // The length of the head at the start of `buffer` once its empty line has arrived;
    // `from` is where the search may start (bytes before it held no end).
    static std::optional<qsizetype> headLength(const QByteArray& buffer, qsizetype from = 0);

    // True when an Origin header names another scheme's default, host or port than the
    // Host header; "null" and a missing or unreadable Host count as another site.
    // A request without Origin (curl, scripts) is not cross-site.
    bool isCrossSite() const;

    // True when the Host header names this machine: an IP address, "localhost", the
    // machine's name or that name with ".local", with or without a port. Any other name
    // may be one that an outside page made resolve to this machine.
    bool hostIsThisMachine(const QString& machineName) const;
    static bool namesThisMachine(const QString& host, const QString& machineName);

    std::optional<QString> header(const QString& lowerName) const;
    std::optional<QString> queryItem(const QString& name) const;

    // The text a client is counted by: IPv4 in dotted form, also when mapped into IPv6.
    static QString hostText(const QHostAddress& address);
};

} // namespace vorn
