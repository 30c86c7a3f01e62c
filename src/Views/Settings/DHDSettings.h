#pragma once

#include "Views/Kit/OncePerPass.h"

#include <QColor>
#include <QList>
#include <QUuid>
#include <QWidget>
#include <functional>
#include <optional>

class QCheckBox;
class QComboBox;
class QGridLayout;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class QVBoxLayout;

namespace vorn {

class DHDControl;
class DHDMappingRow;
class DHDOutputRow;
class DHDPlayerRow;
class LabelledStepper;
class OneLineLabel;
struct DHDMapping;
struct DHDOutput;
struct DHDPlayerLink;

// The settings page "DHD": the link to the mixing console (switch, transport, serial port
// or core address, the control API's token), the console tool export, the players on the
// console, the inputs from and the lamps to the console, and the message monitor. The
// page stores nothing itself: every control edits the console link service, which stores
// and reconnects as it decides; the token goes to the keyring and is never shown.
class DHDSettings : public QWidget {
    Q_OBJECT
public:
    explicit DHDSettings(DHDControl& dhd, QWidget* parent = nullptr);

    static QString title() { return QStringLiteral("DHD"); }
    static QString symbol() { return QStringLiteral("slider.vertical.3"); }

    // The export section is left out only for a serial line to the smaller console.
    static bool showsExport(const DHDControl& dhd);
    // "0x" and upper-case hexadecimal of at least seven digits: 0x10E0000.
    static QString hexID(uint32_t id);
    // A whole decimal number as the standard parser reads one: a sign, digits, nothing else.
    static std::optional<int> testNumber(const QString& text);
    struct TokenState {
        QString text;
        QColor colour;
    };
    static TokenState tokenState(); // reads the keyring

private:
    QWidget* connectionPart();
    QWidget* serialPart();
    QWidget* networkPart();
    QWidget* exportPart();
    QWidget* playersPart();
    QWidget* incomingPart();
    QWidget* outgoingPart();
    QWidget* monitorPart();

    void showTransport();
    void showPorts();
    void showExport();
    void showTokenState(const TokenState& state);
    void showMonitor();
    void showCommands();
    void showPlayers();
    void showMappings();
    void showOutputs();

    void confirmClearAll();
    void pickExport();
    void storeToken();
    void test(bool on);
    void editLink(int index, const std::function<void(DHDPlayerLink&)>& edit);
    void editMapping(const QUuid& id, const std::function<void(DHDMapping&)>& edit);
    void editOutput(const QUuid& id, const std::function<void(DHDOutput&)>& edit);

    DHDControl& dhd;
    std::optional<QString> exportError;

    QCheckBox* enabled = nullptr;
    QComboBox* transport = nullptr;
    QWidget* serial = nullptr;
    QWidget* network = nullptr;
    QComboBox* model = nullptr;
    QComboBox* port = nullptr;
    QLineEdit* host = nullptr;
    QCheckBox* tls = nullptr;
    LabelledStepper* mixer = nullptr;
    QWidget* tokenRow = nullptr;
    QLineEdit* token = nullptr;
    QPushButton* storeTokenButton = nullptr;
    QLabel* tokenText = nullptr;
    QLabel* tokenProblem = nullptr;
    QPushButton* refreshNames = nullptr;
    QLabel* networkHelp = nullptr;
    QWidget* exportDivider = nullptr;
    QWidget* exportBlock = nullptr;
    OneLineLabel* exportSummary = nullptr;
    QComboBox* exportMixer = nullptr;
    QPushButton* clearExport = nullptr;
    QLabel* exportProblem = nullptr;
    QLabel* commands = nullptr;
    QGridLayout* playerGrid = nullptr;
    QVBoxLayout* mappingRows = nullptr;
    QVBoxLayout* outputRows = nullptr;
    QLineEdit* testLogic = nullptr;
    QPlainTextEdit* monitor = nullptr;
    QWidget* idRow = nullptr;
    QLabel* idText = nullptr;
    qsizetype shownLines = 0;
    QList<QUuid> shownMappings;
    QList<QUuid> shownOutputs;
    QList<DHDPlayerRow*> playerRows;
    QList<DHDMappingRow*> mappingRowList;
    QList<DHDOutputRow*> outputRowList;
    OncePerPass players{this, [this] { showPlayers(); }};
    OncePerPass mappings{this, [this] { showMappings(); }};
    OncePerPass outputs{this, [this] { showOutputs(); }};
};

} // namespace vorn
