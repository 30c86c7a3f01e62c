#pragma once

#include "Playout/Actions/SurfaceAction.h"
#include "Surfaces/HidDevice.h"
#include "Surfaces/StreamDeckModel.h"
#include "Surfaces/SurfaceDevice.h"
#include "Surfaces/XKeysModel.h"

#include <QList>
#include <QObject>
#include <QSet>
#include <QString>
#include <QStringList>
#include <QTimer>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <vector>

namespace vorn {

class Station;

// The published row of one open keypad unit.
struct SurfaceInfo {
    QString id;      // the device key
    QString name;    // the model's name
    QString kind;    // "X-Keys" or "Stream Deck"
    QString modelID; // such as xk80 or mk2
    int keys = 0;
    QString status;
    bool operator==(const SurfaceInfo&) const = default;
};

// Finds Stream Deck and X-keys keypads on the USB HID bus by polling, opens one
// interface per unit, hands its input reports to the keypad logic of its kind, keeps
// its key images or lights up to date with playout, and notices when it is unplugged.
// Everything the keypads press ends in the action dispatcher. Main thread; writes to a
// unit run on that unit's own queue, so the main thread never waits for one.
class SurfaceManager : public QObject {
    Q_OBJECT
public:
    struct Options {
        std::unique_ptr<HidBackend> backend; // empty: the system's hidraw nodes
        std::function<Station&()> station;   // empty: the shared station
    };
    struct Keys {
        static inline const QString xkeysStart = QStringLiteral("xk.start");
        static QString xkeysDoubleCaps(const QString& modelID) {
            return QStringLiteral("xk.double.") + modelID;
        }
        static QString streamDeckLayout(const QString& modelID) { return QStringLiteral("sd.") + modelID; }
    };
    static constexpr int scanMilliseconds = 2000;
    static constexpr int refreshMilliseconds = 200;
    static constexpr double busyRetrySeconds = 4;
    static constexpr double unsupportedRetrySeconds = 3600;

    static SurfaceManager& shared();
    explicit SurfaceManager(Options options);
    ~SurfaceManager() override;

    const QList<SurfaceInfo>& devices() const { return deviceList; }
    const QString& lastEvent() const { return event; }
    const std::optional<QString>& problem() const { return currentProblem; }

    void start();      // once; later calls do nothing
    void scan();       // one discovery pass
    // Every unit may be opened again at once: the retry times go, the problem is cleared
    // (and said so) before the pass, then a pass.
    void reconnect();
    void refreshAll(); // lights and key images of every open unit

    // "vendor-product-location" in decimal: one physical unit.
    static QString deviceKey(const HidInterface& interface);

    // ---- X-keys ----
    static int xkeysStartJingle();
    static bool xkeysDoubleCaps(const QString& modelID);
    void setXkeysDoubleCaps(const QString& modelID, bool value);
    void setXkeysStartJingle(int jingle); // stored within 1…40

    // ---- Stream Deck ----
    static QStringList streamDeckLayout(const QString& modelID);
    void setStreamDeckAction(const QString& modelID, int key, const SurfaceAction& action);
    void streamDeckAllJingles(const QString& modelID);
    void useDefaultStreamDeckLayout(const QString& modelID); // the stored layout goes
    // One image cut into key image reports and written in order; on the unit's queue.
    static void sendImage(const QByteArray& jpeg, int key, HidDevice& device);

signals:
    void devicesChanged();
    void lastEventChanged();
    void problemChanged();
    // A layout or key setting changed: the settings page reads them again.
    void settingsChanged();

private:
    Station& station() const;
    void openDevice(const HidInterface& interface, const QString& key);
    void note(const QString& key, const QString& text);
    void removed(const std::shared_ptr<SurfaceDevice>& unit);
    void removedPath(const QString& path);
    void input(const std::shared_ptr<SurfaceDevice>& unit, const QByteArray& report);
    void refresh(SurfaceDevice& unit);
    void publishDevices();
    void setLastEvent(const QString& text);
    void setProblem(std::optional<QString> text);
    void dropClosedUnits();

    void handleXKeys(SurfaceDevice& unit, const XKeysModel& model, const QByteArray& report);
    void refreshXKeys(SurfaceDevice& unit, const XKeysModel& model);
    void handleStreamDeck(SurfaceDevice& unit, const StreamDeckModel& model, const QByteArray& report);
    void refreshStreamDeck(SurfaceDevice& unit, const StreamDeckModel& model);

    QList<SurfaceInfo> deviceList;
    QString event;
    std::optional<QString> currentProblem;
    std::unique_ptr<HidBackend> backend;
    std::function<Station&()> stationOf;
    std::map<QString, std::shared_ptr<SurfaceDevice>> open;
    std::map<QString, double> retryAfter; // monotonic seconds (Clock::elapsed)
    QSet<QString> reported;
    // Unplugged units whose last writes may still run; dropped once closed.
    std::vector<std::shared_ptr<SurfaceDevice>> retired;
    QTimer scanTimer;
    QTimer refreshTimer;
    bool started = false;
};

} // namespace vorn
