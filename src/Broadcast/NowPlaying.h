#pragma once

#include "Core/PlaylistItem.h"
#include "Core/SerialQueue.h"

#include <QList>
#include <QNetworkAccessManager>
#include <QObject>
#include <QString>
#include <QTimer>
#include <QUdpSocket>
#include <functional>
#include <memory>
#include <optional>

namespace vorn {

class Station;

// Tells the outside world what is on air and what comes next: "NOW:" and "NEXT:"
// lines to the on-air screen over UDP, and the title of the station's stream through
// the streaming server's administration interface (Icecast, Shoutcast 1 or 2). Its UDP
// sender is also the on-air screen link's transport. Main thread; the network answers
// come back to it.
class NowPlaying : public QObject {
    Q_OBJECT
public:
    enum class StreamType { icecast, shoutcast1, shoutcast2 };
    static QString toString(StreamType type);
    static std::optional<StreamType> streamTypeFromString(const QString& text);
    static const QList<StreamType>& allStreamTypes();

    // What it needs of the services above it, filled in at start-up.
    struct Hooks {
        std::function<void()> resendScreen; // the on-air screen link sends all its lines again
    };

    static NowPlaying& shared();
    explicit NowPlaying(Station& station);
    ~NowPlaying() override;

    void setHooks(Hooks hooks) { links = std::move(hooks); }

    void start();
    void started(const PlaylistItem& item);
    void stoppedAll();
    void resend();
    void sendOAS(const QString& line);
    QString render(const PlaylistItem& item) const;

    const QString& lastOAS() const { return oasResult; }
    const QString& lastStream() const { return streamResult; }

    // The title request for `title` as the settings describe it: its address (for
    // Shoutcast 1 with the password in its query) and whether it carries Basic
    // authorization. None when titles are off or no address can be formed.
    struct TitleRequest {
        QUrl url;
        bool basicAuthorization = true;
    };
    static std::optional<TitleRequest> titleRequest(const QString& title, const QString& password);
    // A query of names and values: UTF-8, every byte other than A–Z a–z 0–9 - . _ ~
    // percent-encoded, so no text can add or change a parameter.
    static QString encodeQuery(const QList<std::pair<QString, QString>>& items);

signals:
    void lastOASChanged();
    void lastStreamChanged();

private:
    void scheduleNextUpdate();
    void updateNext(bool force);
    void sendStream(const QString& title);
    void request(const QString& title, const QString& password);
    void setLastOAS(const QString& text);
    void setLastStream(const QString& text);
    void writeDatagram(const QByteArray& payload);

    Station& station;
    QString oasResult;
    QString streamResult;
    QString currentNow;
    QString currentNext;
    std::unique_ptr<QUdpSocket> oasConnection;
    QString oasEndpoint;
    QList<QByteArray> waitingLines; // while the connection looks its host up
    QTimer nextWork;
    QMetaObject::Connection subscription;
    QNetworkAccessManager network;
    Hooks links;
    std::shared_ptr<bool> alive = std::make_shared<bool>(true);
    // The keyring may hang: the administration password is read here, never on the main thread.
    SerialQueue keys{QStringLiteral("vorn.broadcast.now-playing-keys")};
};

} // namespace vorn
