#pragma once

#include <QGroupBox>
#include <optional>

class QLabel;

namespace vorn {

class ElidedLabel;
class ProgramLogger;

// The programme logger's block on the Playout page: recording on or off, the folder, the
// quality, how many days stay, and what the logger is doing. After a change it starts,
// stops or restarts the logger; the logger does the work on its own queue and reports back.
class LoggerSection : public QGroupBox {
    Q_OBJECT
public:
    explicit LoggerSection(ProgramLogger& logger, QWidget* parent = nullptr);

    // The status row: the logger's status, " · " and the file being written.
    static QString statusText(const QString& status, const std::optional<QString>& file);

private:
    void chooseFolder();
    void restartWhenOn();
    void showStatus();

    ProgramLogger& logger;
    ElidedLabel* folder;
    QLabel* status;
};

} // namespace vorn
