#pragma once

#include "Playout/Actions/SurfaceAction.h"
#include "Surfaces/RecentAddresses.h"

#include <QHash>
#include <QJsonObject>
#include <QObject>
#include <QStringList>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>

class QTimer;

namespace vorn {

class DeckPlayer;
class RemotePin;
class RemoteServer;
class SilenceMonitor;
class Station;
struct RemoteRequest;
struct RemoteResponse;

// The HTTP remote control: a phone or second computer on the studio network watches
// the station on "/api/status" and presses action codes on "/api/press". Its socket
// work runs on the "Vorn remote" thread; the published fields change on the main thread.
class RemoteControl : public QObject {
    Q_OBJECT
public:
    static RemoteControl& shared();
    ~RemoteControl() override;

    bool running() const { return isRunning; }
    // The port the server listens on while it runs; it may differ from the stored one
    // until the next restart.
    quint16 listeningPort() const { return isRunning ? listened : 0; }
    std::optional<QString> lastError() const { return error; }
    int clients() const { return clientCount; }

    void restart(); // main thread
    static constexpr qsizetype clientTableSize = 4096; // addresses counted at most
    // The web page's addresses in the local network, on that port.
    static QStringList addresses(quint16 onPort = port());
    static quint16 port();      // "remote.port", clamped to 0…65535
    static bool allowControl(); // "remote.control"

    // The PIN lives in the keychain under "remote" and is kept here, so no request waits
    // on the keyring. setPin (main thread) stores it first: false when the keyring could
    // not be written, and then the PIN in force is the previous one. A keyring that could
    // not be read is no "no PIN": every request that needs the PIN is refused until it
    // is read, at the next restart or when the Secret Service comes back.
    QString pin() const;
    bool pinUnreadable() const;
    // A PIN was stored, and the keyring answers that it holds none (a new or reset
    // keyring): the PIN is unknown, refused as an unreadable one is, until setPin stores
    // a new one or clears it. Only setPin("") makes the remote one without a PIN.
    bool pinMissing() const;
    static QString pinMissingText(); // the log line, also shown on the settings page
    bool setPin(const QString& pin);
    static inline const QString keychainAccount = QStringLiteral("remote");

    // What a remote code asks for: one of the remote's own codes or a shared action.
    struct Command {
        enum class Own { none, autoOn, autoOff, silenceOK };
        Own own = Own::none;
        SurfaceAction action;
        QString code() const; // the canonical code, as the control line names it
    };
    // Nothing for a code that names neither (the own codes compare exactly).
    static std::optional<Command> command(const QString& code);
    // Main thread: carries the code out through the perform hook; false when it names
    // nothing or nothing could be done.
    static bool perform(const QString& code);

    // The status document of the remote pages and the presentation screen: a fresh
    // snapshot of the station (main thread).
    static QJsonObject status(const Station& station, const SilenceMonitor& silence);
    static QJsonObject deckInfo(const Station& station, const DeckPlayer& deck);
    // Carries a remote code out on the station (main thread): the remote's own codes
    // switch the automation or acknowledge the silence alarm, the rest go to the
    // action dispatcher. False when it names nothing.
    static bool carryOut(const Command& command, Station& station, SilenceMonitor& silence);

    // Filled in at start-up by the layer that owns the station; all run on the main thread.
    struct Hooks {
        std::function<QJsonObject()> status;              // the status document
        std::function<bool(const Command&)> perform;      // true when it was carried out
        std::function<QJsonObject(bool refresh)> traffic; // the traffic status document
        std::function<QJsonObject()> trafficKeys;         // the status's three traffic keys
    };
    void setHooks(Hooks hooks); // main thread; an empty function keeps the default
    // "trafficOpened", "trafficClosed" and "trafficView" for the status document. Until a
    // traffic service fills the hook in: never opened (0) and the stored panel filters.
    QJsonObject trafficKeys() const;
    static QJsonObject defaultTrafficKeys();
    static QJsonObject defaultTrafficDocument(); // a traffic service that is off

signals:
    void runningChanged();
    void lastErrorChanged();
    void clientsChanged();

private:
    RemoteControl();
    void ensureServer();
    void loadPin(); // server thread, before the first listen and again while the PIN is unknown
    void handle(quint64 id, const QString& host, const QByteArray& head); // server thread
    bool authorized(const RemoteRequest& request, const QString& host);   // server thread
    void answerOnMain(quint64 id, bool withBody, std::function<RemoteResponse()> work);
    void countClient(const QString& host); // main thread
    void dropOldClients();                 // main thread
    void publishClientCount();
    void listenerReady(quint64 generation, quint16 port);
    void listenerFailed(quint64 generation, const QString& text);
    void setRunning(bool value);
    void setError(std::optional<QString> value);

    bool isRunning = false;
    quint16 listened = 0;
    std::optional<QString> error;
    int clientCount = 0;
    struct Seen {};
    RecentAddresses<Seen> lastSeen{clientTableSize};
    QTimer* clientPrune = nullptr;
    quint64 generation = 0;
    Hooks hooks;

    std::unique_ptr<RemoteServer> server;
    std::unique_ptr<RemotePin> pinLock; // server thread only

    // Why no PIN is known while one was stored.
    enum class PinUnknown { none, unreadable, missing };

    mutable std::mutex pinMutex;
    QString currentPin;
    bool pinLoaded = false;
    PinUnknown pinUnknown = PinUnknown::none; // from the last read of the keyring
    bool pinSetHere = false; // a setPin that a late keychain load must not undo
    bool toldPinInSettings = false; // server thread
};

} // namespace vorn
