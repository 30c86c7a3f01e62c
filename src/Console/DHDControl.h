#pragma once

#include "Console/DHDImport.h"
#include "Console/DHDMapping.h"
#include "Console/DHDNetwork.h"
#include "Console/DHDOutput.h"
#include "Console/DHDPlayerLink.h"
#include "Console/DHDSerial.h"
#include "Core/KeptSetting.h"

#include <QList>
#include <QMap>
#include <QObject>
#include <QString>
#include <QStringList>
#include <QTimer>
#include <QUuid>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <vector>

namespace vorn {

class DeckPlayer;
class DHDSerialLine;
class Station;

// The link to the studio's broadcast mixing console: its settings, exactly one open
// transport, the commands that go out, the logic reports and inputs that come in and
// the mappings that turn them into actions, and a monitor of everything on the line.
// Main thread; only the transmission itself runs on the transports' queues.
class DHDControl : public QObject {
    Q_OBJECT
public:
    using Model = DHDModel;
    using Frame = DHDFrame;
    enum class Transport { serial, ecpTCP, controlAPI };
    // The command numbers that take the place of the template's byte 0x0E.
    enum Command : uint8_t { logicCommand = 0x0E, pflCommand = 0x16, channelOnCommand = 0x02 };

    struct Options {
        std::function<Station&()> station;           // empty: the shared station
        QString deviceRoot = QStringLiteral("/dev"); // where the serial devices are listed
        quint16 ecpPort = 2008;                      // the core's ECP port
        DHDECPSocket::Options ecp;
        DHDControlAPI::Options api;
    };
    struct Keys {
        static inline const QString enabled = QStringLiteral("dhd.enabled");
        static inline const QString port = QStringLiteral("dhd.port");
        static inline const QString model = QStringLiteral("dhd.model");
        static inline const QString transport = QStringLiteral("dhd.transport");
        static inline const QString host = QStringLiteral("dhd.host");
        static inline const QString apiTLS = QStringLiteral("dhd.apiTLS");
        static inline const QString apiMixer = QStringLiteral("dhd.apiMixer");
        static inline const QString logicID = QStringLiteral("dhd.logicID");
        static inline const QString mappings = QStringLiteral("dhd.mappings");
        static inline const QString outputs = QStringLiteral("dhd.outputs");
        static inline const QString links = QStringLiteral("dhd.links");
        static inline const QString exportData = QStringLiteral("dhd.export");
        static inline const QString exportMixer = QStringLiteral("dhd.exportMixer");
        // Where a stored list that could not be read is kept before it is replaced.
    };
    static constexpr uint32_t defaultLogicID = 0x010E0000;
    static constexpr qsizetype monitorLimit = 200;
    static constexpr int tallyMilliseconds = 100;

    static DHDControl& shared();
    explicit DHDControl(Options options);
    ~DHDControl() override;

    bool enabled() const { return isEnabled; }
    void setEnabled(bool value); // stores, reconnects
    const QString& portPath() const { return port; }
    void setPortPath(const QString& value); // stores, reconnects
    Model model() const { return consoleModel; }
    void setModel(Model value);
    uint32_t logicID() const { return idTemplate; }
    void setLogicID(uint32_t value);
    const QList<DHDMapping>& mappings() const { return mappingList; }
    void setMappings(QList<DHDMapping> value); // stores
    const QList<DHDOutput>& outputs() const { return outputList; }
    void setOutputs(QList<DHDOutput> value); // stores
    const QList<DHDPlayerLink>& links() const { return linkList; }
    void setLinks(QList<DHDPlayerLink> value); // stores
    Transport transport() const { return chosenTransport; }
    void setTransport(Transport value); // stores, reconnects
    const QString& host() const { return coreHost; }
    void setHost(const QString& value);
    bool apiTLS() const { return useTLS; }
    void setApiTLS(bool value);
    int apiMixer() const { return mixer; }
    void setApiMixer(int value);
    const std::optional<DHDExport>& consoleExport() const { return toolExport; }
    void setExport(std::optional<DHDExport> value); // stores it, or removes the key
    int exportMixer() const { return chosenExportMixer; }
    void setExportMixer(int value); // stores
    const QMap<qint64, QString>& exportNames() const { return toolExportNames; }
    QList<DHDExport::Channel> exportChannels() const; // of the chosen mixer
    // Reads a console tool export; on an error nothing changes.
    std::optional<DHDExport::ImportError> importExport(const QString& path);
    const QMap<int, QString>& logicNames() const { return apiLogicNames; }
    const QMap<int, QString>& faderLabels() const { return apiFaderLabels; }
    bool connected() const { return isConnected; }
    const QString& status() const { return statusText; }
    const QStringList& monitor() const { return monitorLines; }
    const QString& checksumInfo() const { return checksumText; }
    const std::optional<QUuid>& learning() const { return learningID; }
    void setLearning(std::optional<QUuid> id);
    const QStringList& ports() const { return portList; }
    // The control API client, for the settings page's new read of the names.
    DHDControlAPI& api() const { return *apiClient; }

    void start(); // once, at launch: the ports, the link and the 0.1 s tally
    void reconnect();
    void close();
    void clearAll();
    void save();
    QString nameSuffix(int fader) const;
    void refreshPorts();

    // Commands.
    uint32_t commandID(uint8_t command) const;
    void sendLogic(int logic, bool on);
    void sendPFL(int fader, bool on, bool byChannel);
    void sendChannelOn(int fader, bool on, bool byChannel);

    // Output events and player links, once per tally tick.
    void updateOutputs();
    void updateLinks(Station& station);
    void addPFLOutputs(); // the PFL events not yet in the list, logic still to fill in
    static DeckPlayer* deck(BusID bus, Station& station);
    static bool eventState(DHDOutput::Event event, Station& station);
    // The low 16 bits of the export's fader-start or PFL logic of the bus's linked channel; 0 for none.
    int exportLogic(BusID bus, bool pfl) const;
    void addPlayerTemplate();
    void addPFLTemplate();

    // Input mappings.
    void addMapping();            // a new row that learns from the next input
    void removeMapping(QUuid id); // by value: callers pass ids out of the list it changes
    void processInput(DHDMapping::Source source, int number, bool on);

    std::optional<QString> logicName(int logic) const;
    std::optional<QString> faderName(int number, bool channel) const;

    // One line in the message monitor, stamped with the time of day.
    void log(const QString& text);
    void clearMonitor();
    // What may follow from a received block: everything, everything but taking its
    // identifier as the template, or only its monitor line.
    enum class BlockTrust { full, keepLogicID, monitorOnly };
    void handleBlock(uint32_t id, const std::vector<uint8_t>& data, const QString& info,
                     BlockTrust trust = BlockTrust::full);
    void handleFrame(const std::vector<uint8_t>& block, uint8_t terminator);
    // An input the control API reported; ignored unless the control API is the transport.
    void handleInput(const DHDControlAPI::Input& input);
    void send(uint32_t id, const std::vector<uint8_t>& data);

    static QString toString(Model model);
    static Model modelFromString(const QString& text);
    static QString label(Model model);
    static const QList<Model>& allModels();
    static QString toString(Transport transport);
    static Transport transportFromString(const QString& text);
    static QString label(Transport transport);
    static const QList<Transport>& allTransports();
    static QString onWord(bool on); // "AAN" or "uit", inserted as they are

signals:
    void enabledChanged();
    void portPathChanged();
    void modelChanged();
    void logicIDChanged();
    void mappingsChanged();
    void outputsChanged();
    void linksChanged();
    void transportChanged();
    void hostChanged();
    void apiTLSChanged();
    void apiMixerChanged();
    void exportChanged(); // the export and its names
    void exportMixerChanged();
    void namesChanged(); // logicNames and faderLabels
    void connectedChanged();
    void statusChanged();
    void monitorChanged();
    void checksumInfoChanged();
    void learningChanged();
    void portsChanged();
    // A logic the console reported; the on-air screen link follows these.
    void logicChanged(int logic, bool on);

private:
    Station& station() const;
    void loadStored();
    void adoptExport(std::optional<DHDExport> value); // and derives its names
    void setConnected(bool value);
    void setStatus(const QString& text);
    void openSerial();
    void lineLost(int error, uint64_t generation);
    void installTransportCallbacks();
    void watchKeyring();
    void countChecksums(const DHDFrame& frame, bool& matched);
    std::vector<uint8_t> faderBytes(int fader) const;
    void addTemplate(bool pfl);

    bool isEnabled = false;
    QString port;
    Model consoleModel = Model::rm3200;
    uint32_t idTemplate = defaultLogicID;
    QList<DHDMapping> mappingList;
    QList<DHDOutput> outputList;
    QList<DHDPlayerLink> linkList;
    Transport chosenTransport = Transport::serial;
    QString coreHost;
    bool useTLS = true;
    int mixer = 0;
    std::optional<DHDExport> toolExport;
    int chosenExportMixer = 0;
    QMap<qint64, QString> toolExportNames;
    // Names by the low 16 bits of their identifiers, for logics reported by number alone.
    QMap<int, QString> toolExportShortNames;
    QMap<int, QString> apiLogicNames;
    QMap<int, QString> apiFaderLabels;
    bool isConnected = false;
    QString statusText;
    QStringList monitorLines;
    QString checksumText;
    std::optional<QUuid> learningID;
    QStringList portList;

    std::map<QUuid, bool> lastSent;
    std::map<BusID, std::pair<bool, bool>> linkState; // (pfl, on) last seen per bus
    std::map<ChecksumVariant, int> checksumHits;
    std::optional<ChecksumVariant> detected;
    // Stored lists that could not be read are kept aside by the first store.
    KeptSetting keptMappings{Keys::mappings, "DHD-koppelingen"};
    KeptSetting keptOutputs{Keys::outputs, "DHD-signalen"};
    KeptSetting keptLinks{Keys::links, "DHD-players op de tafel"};

    std::function<Station&()> stationOf;
    QString deviceRoot;
    quint16 ecpPort;
    bool keyringWatched = false;
    std::unique_ptr<DHDSerialLine> line;
    std::unique_ptr<DHDECPSocket> ecp;
    std::unique_ptr<DHDControlAPI> apiClient;
    QTimer* tallyTimer = nullptr;
};

} // namespace vorn
