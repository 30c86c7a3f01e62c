#pragma once

#include "Core/EventQueue.h"
#include "Core/Keychain.h"

#include <QJsonObject>
#include <QMap>
#include <QString>
#include <array>
#include <atomic>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <vector>

class QTcpSocket;
class QTimer;
class QWebSocket;

namespace vorn {

// ECP frames as pure functions: always 16 bytes, up to 8 data bytes from byte 6.
namespace DHDECP {
inline constexpr size_t frameBytes = 16;
struct Frame {
    uint32_t id = 0;
    std::vector<uint8_t> data;
    friend bool operator==(const Frame&, const Frame&) = default;
};
std::array<uint8_t, frameBytes> frame(uint32_t id, const std::vector<uint8_t>& data);
// Cuts every whole frame off the front of the buffer; what is left waits for more.
std::vector<Frame> cut(std::vector<uint8_t>& buffer);
} // namespace DHDECP

// The ECP transport: one TCP connection to the console core, frames both ways, a
// quiet new try while the core cannot be reached and a reported one after a loss.
// Everything runs on a queue of its own; the reports reach the main thread in order,
// and none of a stopped connection arrives after `stop()`.
class DHDECPSocket {
public:
    struct Options {
        int retryMilliseconds = 5000;
    };
    std::function<void(uint32_t id, std::vector<uint8_t> data)> onBlock; // main thread
    std::function<void(const QString& text, bool connected)> onState;    // main thread

    explicit DHDECPSocket(Options options);
    ~DHDECPSocket();
    DHDECPSocket(const DHDECPSocket&) = delete;
    DHDECPSocket& operator=(const DHDECPSocket&) = delete;

    void start(const QString& host, quint16 port);
    void stop(); // waits: when it returns no connection and no retry is left
    void send(uint32_t id, std::vector<uint8_t> data); // dropped while not ready

private:
    void connectNow(bool quiet);
    void scheduleRetry(bool quiet);
    void post(const QString& text, bool connected);
    void dropConnection();

    Options options;
    std::shared_ptr<std::atomic<uint64_t>> epoch = std::make_shared<std::atomic<uint64_t>>(0);
    // The queue's own.
    QTcpSocket* conn = nullptr;
    QTimer* retry = nullptr;
    std::vector<uint8_t> buffer;
    QString host;
    quint16 port = 2008;
    bool stopped = true;
    bool isReady = false;
    QString lastWaiting; // a waiting text is reported once
    EventQueue queue;
};

// Where the control API's access token is kept: a keyring item of its own service.
namespace DHDTokenStore {
Keychain::Item item();
Keychain::Stored read();
// Replaces the token in place; the empty text removes it. False when it could not be written.
bool write(const QString& token);
} // namespace DHDTokenStore

// The console core's JSON control API over a WebSocket: log-in with the token, the
// logics and one mixer's faders read and subscribed, their changes reported as inputs,
// their names published, logics and fader keys set on request; a ping every 20 s and a
// new try 5 s after a loss. The upgrade, the log-in and each ping have a limit for their
// answer; a core silent past it counts as lost. Everything runs on a queue of its own.
class DHDControlAPI {
public:
    struct Options {
        int retryMilliseconds = 5000;
        int pingMilliseconds = 20000;
        qint64 maxMessageBytes = 4 * 1024 * 1024;
        int answerMilliseconds = 10000;
    };
    struct Input {
        enum class Kind { logic, faderStart, faderPFL, faderOn };
        Kind kind = Kind::logic;
        int number = 0; // logic number, or fader counted from 1
        bool on = false;
        friend bool operator==(const Input&, const Input&) = default;
    };
    std::function<void(const QString& text, bool connected)> onState;
    std::function<void(const Input& input)> onInput;
    std::function<void(const QMap<int, QString>& logicNames, const QMap<int, QString>& faderLabels)> onNames;
    std::function<void(const QString& text)> onLog;
    // The token could not be read from the keyring; `keyringAppeared()` is to follow.
    std::function<void()> onKeyringFailed;

    explicit DHDControlAPI(Options options);
    ~DHDControlAPI();
    DHDControlAPI(const DHDControlAPI&) = delete;
    DHDControlAPI& operator=(const DHDControlAPI&) = delete;

    // Reads the token from the keyring on the queue, then starts. A keyring that cannot
    // be read is reported, and read again when the keyring appears.
    void startWithStoredToken(const QString& host, bool tls, int mixer);
    void start(const QString& host, const QString& token, bool tls, int mixer);
    void stop(); // waits: when it returns no connection and no retry is left
    void keyringAppeared();
    void setLogic(int logic, bool on);
    void setFader(int fader, const QString& key, bool on);
    void setChannel(int channel, const QString& key, bool on);
    void refreshNames();

    // The address the client connects to; none when the host would change its meaning.
    static std::optional<QUrl> address(const QString& host, bool tls);
    // A state as the core writes one: true, a number other than 0, "true" or "1".
    static bool state(const QJsonValue& value);

private:
    void startOnQueue(const QString& host, const QString& token, bool tls, int mixer);
    void readTokenAndStart();
    void connectNow();
    void lost(const QString& description);
    void scheduleRetry();
    void stopOnQueue();
    void closeSocket(int code);
    void handle(const QByteArray& bytes);
    void readLogics(const QJsonObject& logics, bool changes);
    void readFaders(const QJsonObject& faders, bool changes);
    int send(QJsonObject message);
    void ping();
    // What the client waits for from the core; one wait at a time runs against the limit.
    enum class Wait { upgrade, logIn, pong };
    void await(Wait what);
    void answered(Wait what);
    QString unanswered(Wait what) const;
    void postState(const QString& text, bool connected);
    void postLog(const QString& text);
    void postNames();
    void postInput(const Input& input);

    Options options;
    std::shared_ptr<std::atomic<uint64_t>> epoch = std::make_shared<std::atomic<uint64_t>>(0);
    // The queue's own.
    QWebSocket* task = nullptr;
    int msgID = 0; // never reset
    QTimer* pingTimer = nullptr;
    QTimer* retry = nullptr;
    QTimer* deadline = nullptr;
    std::optional<Wait> awaiting;
    QString host;
    QString token;
    bool tls = true;
    int mixer = 0;
    bool stopped = true;
    bool isAuthed = false;
    bool awaitingKeyring = false;
    std::map<int, bool> logicValues;
    std::map<QString, bool> faderValues;
    QMap<int, QString> logicNames;
    QMap<int, QString> faderLabels;
    std::map<int, int> channelFader;
    EventQueue queue;
};

} // namespace vorn
