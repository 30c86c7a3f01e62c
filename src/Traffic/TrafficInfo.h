#pragma once

#include "Audio/RepeatingTimer.h"
#include "Core/SerialQueue.h"
#include "Traffic/VILDTable.h"

#include <QDateTime>
#include <QJsonArray>
#include <QJsonObject>
#include <QList>
#include <QObject>
#include <QString>
#include <QStringList>
#include <QUrl>
#include <functional>
#include <memory>
#include <optional>

class QNetworkAccessManager;

namespace vorn {

// The station's road-traffic information: while "traffic.enabled" is on, the national
// open-data feed is downloaded once a minute, unpacked and read against the road location
// table on the "Vorn traffic" queue, and the items are published on the main thread. A
// failed fetch keeps the last good list and its time and says why in `error`. Everything
// but the queue's work runs on the main thread.
class TrafficInfo : public QObject {
    Q_OBJECT
public:
    struct Item {
        enum class Kind { jam, accident, closure };
        static QString toString(Kind kind);
        static std::optional<Kind> kindFromString(const QString& text);

        QString id;
        Kind kind = Kind::jam;
        QString road;
        QString from;
        QString to;
        QString between;
        double km = 0;
        QString level;
        QString trend;
        QString cause;
        qint64 delay = 0; // minutes
        QStringList provinces;
        std::optional<QDateTime> since;
        std::optional<QDateTime> until;

        QJsonObject json() const; // the item document of the web pages
        bool operator==(const Item& other) const;
    };

    enum class Level { noData, clear, moderate, heavy };
    struct Summary {
        Level level = Level::noData;
        int files = 0;
        double km = 0;
    };

    struct Keys {
        static inline const QString enabled = QStringLiteral("traffic.enabled");
        static inline const QString province = QStringLiteral("traffic.province");
        static inline const QString minKm = QStringLiteral("traffic.minKm");
        static inline const QString minDelay = QStringLiteral("traffic.minDelay");
        static inline const QString kind = QStringLiteral("traffic.kind");
    };

    // How a service is built; the program uses the defaults, tests tick the timer by hand
    // and wait less for a server that never answers.
    struct Options {
        RepeatingTimer::Factory timers; // empty: main-thread timers
        int transferTimeoutMilliseconds = 30000;
        std::function<std::optional<VILDTable>()> loadTable; // empty: the shipped table
    };

    static constexpr int fetchIntervalMilliseconds = 60000;
    static constexpr double refreshSpacingSeconds = 15.0;
    static constexpr qint64 largestDownload = qint64(64) << 20;
    static constexpr qint64 largestDocument = qint64(512) << 20;

    static TrafficInfo& shared();
    TrafficInfo();
    explicit TrafficInfo(Options options);
    ~TrafficInfo() override;

    const QList<Item>& items() const { return current; }
    const std::optional<QDateTime>& updated() const { return updatedAt; }
    const std::optional<QString>& error() const { return lastError; }
    const std::optional<QDateTime>& openedAt() const { return windowOpenedAt; }
    const std::optional<QDateTime>& closedAt() const { return windowClosedAt; }
    void setOpenedAt(const QDateTime& moment) { windowOpenedAt = moment; }
    void setClosedAt(const QDateTime& moment) { windowClosedAt = moment; }
    bool running() const { return timer != nullptr; }

    // The feed's address: the national open-data server, or $VORN_TRAFFIC_FEED.
    static QUrl feed();
    static bool enabled(); // "traffic.enabled", read afresh every time

    void start();
    void refreshSoon();
    void enabledChanged();
    void fetch();
    QJsonObject statusJSON();

    QList<Item> filtered(const QString& province, qint64 minKm, qint64 minDelay) const;
    Summary summary(const QString& province, qint64 minKm, qint64 minDelay) const;
    QStringList provinces() const; // the road location table's, in table order
    // The filter on any list of items, in their order.
    static QList<Item> filter(const QList<Item>& items, const QString& province, qint64 minKm,
                              qint64 minDelay);
    // True when `a` comes before `b` on the radio: A roads, N roads, then the rest, each by
    // road number, the longer jam first on one road.
    static bool radioOrder(const Item& a, const Item& b);
    // A gzip file unpacked; input that is not gzip comes back as it is; nothing when it
    // cannot be unpacked or unpacks to more than `largestDocument` bytes.
    static std::optional<QByteArray> gunzip(const QByteArray& data) { return gunzip(data, largestDocument); }
    static std::optional<QByteArray> gunzip(const QByteArray& data, qsizetype largest);

signals:
    void itemsChanged();
    void updatedChanged();
    void errorChanged();

private:
    struct Outcome {
        std::optional<QList<Item>> items;
        QJsonArray documents; // the items' documents, made on the queue with them
        QString message;
    };
    static Outcome readDownload(const QByteArray& data, const std::optional<VILDTable>& table);
    void publish(Outcome outcome);
    void replaceItems(QList<Item> items, QJsonArray documents);

    Options options;
    QList<Item> current;
    QJsonArray currentDocuments; // what statusJSON() sends of `current`
    std::optional<QDateTime> updatedAt;
    std::optional<QString> lastError;
    RepeatingTimer::Handle timer;
    bool busy = false;
    std::optional<double> lastFetch; // elapsed seconds of the last start
    std::optional<QDateTime> windowOpenedAt;
    std::optional<QDateTime> windowClosedAt;
    std::optional<VILDTable> table;
    std::unique_ptr<QNetworkAccessManager> network;
    std::shared_ptr<bool> alive = std::make_shared<bool>(true);
    SerialQueue work{QStringLiteral("Vorn traffic")};
};

} // namespace vorn
