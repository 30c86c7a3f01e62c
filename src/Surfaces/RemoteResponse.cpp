/*
 * Builds the answers of the remote-control server and writes them out as HTTP/1.1 bytes. The
 * builders fill in status, type and body, and bytes() puts the head lines in front; the server's
 * reply calls it before passing the result to its own thread.
 */
#include "Surfaces/RemoteResponse.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <cmath>

namespace vorn {

namespace {

// Declared ahead because the object and value overloads call each other, down through every nested
// object and array.
QJsonValue finite(const QJsonValue& value);

QJsonObject finite(const QJsonObject& object) {
    QJsonObject result;
    for (auto it = object.begin(); it != object.end(); ++it) result.insert(it.key(), finite(it.value()));
    return result;
}

QJsonValue finite(const QJsonValue& value) {
    switch (value.type()) {
    case QJsonValue::Double:
        // The finite number is returned as the value it came in, not rebuilt from the double used
        // for the test.
        return std::isfinite(value.toDouble()) ? value : QJsonValue(0);
    case QJsonValue::Object:
        return finite(value.toObject());
    case QJsonValue::Array: {
        QJsonArray array;
        for (const QJsonValue& element : value.toArray()) array.append(finite(element));
        return array;
    }
    default:
        return value;
    }
}

} // namespace

RemoteResponse RemoteResponse::text(int status, const QByteArray& body) {
    return {status, QByteArrayLiteral("text/plain; charset=utf-8"), body};
}

RemoteResponse RemoteResponse::html(const QByteArray& body) {
    return {200, QByteArrayLiteral("text/html; charset=utf-8"), body};
}

RemoteResponse RemoteResponse::json(int status, const QJsonObject& object) {
    QByteArray body = QJsonDocument(finite(object)).toJson(QJsonDocument::Compact);
    if (body.isEmpty()) body = QByteArrayLiteral("{}");
    return {status, QByteArrayLiteral("application/json; charset=utf-8"), body};
}

QByteArray RemoteResponse::reason(int status) {
    switch (status) {
    case 200:
        return QByteArrayLiteral("OK");
    case 204:
        return QByteArrayLiteral("No Content");
    case 400:
        return QByteArrayLiteral("Bad Request");
    case 401:
        return QByteArrayLiteral("Unauthorized");
    case 403:
        return QByteArrayLiteral("Forbidden");
    case 404:
        return QByteArrayLiteral("Not Found");
    case 405:
        return QByteArrayLiteral("Method Not Allowed");
    // Numbers not listed above get this phrase too, while the status line still carries the number
    // itself.
    default:
        return QByteArrayLiteral("OK");
    }
}

QByteArray RemoteResponse::bytes(bool withBody) const {
    QByteArray out;
    out.reserve(256 + (withBody ? body.size() : 0));
    out += "HTTP/1.1 " + QByteArray::number(status) + ' ' + reason(status) + "\r\n";
    out += "Content-Type: " + type + "\r\n";
    // The length is that of the full body even when withBody is false, since a HEAD answer reports
    // what GET would send.
    out += "Content-Length: " + QByteArray::number(body.size()) + "\r\n";
    out += "Cache-Control: no-store\r\n";
    out += "Access-Control-Allow-Origin: *\r\n";
    // Browsers let a page of another origin send this custom header only if the preflight answer
    // lists it.
    out += "Access-Control-Allow-Headers: X-Vorn-Pin\r\n";
    // The connection takes one request and is then shut down, so the client is told not to reuse
    // it.
    out += "Connection: close\r\n\r\n";
    if (withBody) out += body;
    return out;
}

} // namespace vorn
