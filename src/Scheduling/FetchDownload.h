#pragma once

#include <QByteArray>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QUrl>
#include <functional>
#include <memory>
#include <optional>

class QNetworkAccessManager;
class QNetworkReply;
class QTemporaryFile;

namespace vorn {

// One download of a fetch job: a GET whose redirects our own code follows, the body
// streamed into a temporary file, never held whole in memory. The Authorization header
// goes only to the scheme, host and port of the first address. Main thread; `finished`
// runs once, unless the download is destroyed first (its file is then removed).
class FetchDownload : public QObject {
    Q_OBJECT
public:
    struct Limits {
        int idleMilliseconds = 60000;                          // no byte for this long ends the transfer
        qint64 largestBytes = qint64(16) * 1024 * 1024 * 1024; // a live stream would fill the disk
        QString folder; // of the temporary file; empty: the user's temporary folder
    };
    struct Outcome {
        std::optional<QString> transportError; // no complete response (Dutch where we know the cause)
        std::optional<int> status;             // the final response's HTTP status
        QString file;                          // the body; the receiver removes it
    };

    FetchDownload(QNetworkAccessManager& network, const QUrl& url, std::optional<QByteArray> authorization,
                  Limits limits, std::function<void(Outcome)> finished);
    ~FetchDownload() override;

    // The text with every address in it shown without user info, query or fragment:
    // Qt's error texts can hold the whole address.
    static QString withoutSecrets(const QString& text);

private:
    void request(const QUrl& url);
    void receive();
    void completed();
    void fail(const QString& text);
    void end(Outcome outcome);
    bool sameOrigin(const QUrl& url) const;

    QNetworkAccessManager& network;
    QUrl origin;
    std::optional<QByteArray> authorization;
    Limits limits;
    std::function<void(Outcome)> finished;
    QPointer<QNetworkReply> reply;
    std::unique_ptr<QTemporaryFile> body;
    qint64 received = 0;
    int hops = 0;
    std::optional<QString> abortReason; // why our own code stopped the transfer
};

} // namespace vorn
