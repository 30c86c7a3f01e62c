/*
 * Lets the user steer the programme logger and shows what it is doing. Settings go to stored keys,
 * and the logger is then told to start, stop or restart where the change calls for it. In the
 * other direction the logger's changed signal leads to showStatus, which reads the logger afresh.
 * Folder and quality share restartWhenOn, which leaves a switched-off logger alone.
 */
#include "Views/Settings/LoggerSection.h"

#include "Broadcast/ProgramLogger.h"
#include "Core/AppLanguage.h"
#include "Core/Settings.h"
#include "Views/Events/FormRows.h"
#include "Views/Kit/ElidedLabel.h"
#include "Views/Kit/LabelledStepper.h"
#include "Views/Kit/MenuText.h"
#include "Views/Kit/Theme.h"
#include "Views/Kit/WheelGuard.h"
#include "Views/Settings/OpenPanels.h"
#include "Views/Settings/SettingsForm.h"
#include "Views/Settings/StoredSetting.h"

#include <QCheckBox>
#include <QComboBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

namespace vorn {

namespace {

const StoredSetting on = StoredSetting::flag(QStringLiteral("logger.enabled"), false);
const StoredSetting bitrate = StoredSetting::integer(QStringLiteral("logger.bitrate"), 96);
const StoredSetting keepDays = StoredSetting::integer(QStringLiteral("logger.keepDays"), 90);
const StoredSetting folderPath = StoredSetting::text(QStringLiteral("logger.folder"), QString());

} // namespace

QString LoggerSection::statusText(const QString& status, const std::optional<QString>& file) {
    // Without a file the status stands alone, with no separator trailing behind it.
    return file ? status + QStringLiteral(" · ") + *file : status;
}

LoggerSection::LoggerSection(ProgramLogger& logger, QWidget* parent)
    : QGroupBox(L("Logger (uitzending opnemen)"), parent), logger(logger) {
    setObjectName(QStringLiteral("logger"));
    auto* rows = new QVBoxLayout(this);
    rows->setSpacing(6);

    auto* record = new QCheckBox(menuText(L("Program-ingang continu opnemen")));
    record->setObjectName(QStringLiteral("loggerOn"));
    // The constructor's parameter hides the member of the same name and the lambda captures just
    // this, so the logger is reached through this->.
    on.bind(record, [this](const QVariant& value) {
        if (value.toBool()) this->logger.start();
        else this->logger.stop();
    });
    rows->addWidget(record);

    auto* folderRow = new QWidget;
    auto* folderLine = new QHBoxLayout(folderRow);
    folderLine->setContentsMargins(0, 0, 0, 0);
    folder = new ElidedLabel;
    folder->setObjectName(QStringLiteral("loggerFolder"));
    // Shortening in the middle keeps both the start of the path and its last folder readable.
    folder->setElideMode(Qt::ElideMiddle);
    setTextColor(folder, grey(0.6));
    // The stored value is ignored on purpose here: the label asks ProgramLogger::folder() for the
    // folder, as the key itself is empty by default.
    folderPath.follow(folder, [this](const QVariant&) { folder->setFullText(ProgramLogger::folder()); });
    auto* choose = new QPushButton(menuText(L("Kies…")));
    choose->setObjectName(QStringLiteral("chooseFolder"));
    auto* open = new QPushButton(menuText(L("Open")));
    open->setObjectName(QStringLiteral("openFolder"));
    folderLine->addWidget(folder, 1);
    folderLine->addWidget(choose);
    folderLine->addWidget(open);
    connect(choose, &QPushButton::clicked, this, &LoggerSection::chooseFolder);
    connect(open, &QPushButton::clicked, this, [this] { this->logger.openFolder(); });
    rows->addWidget(FormRows::labelled(L("Map"), folderRow));

    auto* quality = wheelGuarded(new QComboBox);
    quality->setObjectName(QStringLiteral("loggerQuality"));
    // The sizes follow from the bitrate: 96 kbit/s times 3600 seconds is 345,600 kbit, divided by
    // 8 about 43 MB. The item data is the integer that the setting stores.
    quality->addItem(L("64 kbit/s (± 29 MB per uur)"), 64);
    quality->addItem(L("96 kbit/s (± 43 MB per uur)"), 96);
    quality->addItem(L("128 kbit/s (± 58 MB per uur)"), 128);
    bitrate.bind(quality, [this](const QVariant&) { restartWhenOn(); });
    rows->addWidget(FormRows::labelled(L("Kwaliteit"), quality));

    auto* days = new LabelledStepper(7, 730, 7, [](int value) { return L("Bewaren: %1 dagen").arg(value); });
    days->setObjectName(QStringLiteral("keepDays"));
    SettingsForm::fitToPhrase(days);
    // Bound without a callback: unlike the folder and the quality, a new number of days does not
    // restart the logger.
    keepDays.bind(days);
    rows->addWidget(days, 0, Qt::AlignLeft);

    status = new QLabel;
    status->setObjectName(QStringLiteral("loggerStatus"));
    status->setTextFormat(Qt::PlainText);
    rows->addWidget(FormRows::labelled(L("Status"), status));
    // Filled by hand once, because the signal connected next reports later changes alone.
    showStatus();
    connect(&logger, &ProgramLogger::changed, this, &LoggerSection::showStatus);

    rows->addWidget(SettingsForm::help(
        L("Per uur een AAC-bestand in een map per dag. Ook na een stroomstoring of crash blijft alles tot dat moment "
          "afspeelbaar. Oudere dagen gaan naar de prullenmand. Bron is de program-ingang (tabblad Audio).")));
}

void LoggerSection::chooseFolder() {
    const QString chosen = OpenPanels::current().folder(this);
    // An empty path means no folder was chosen; the stored one stays and a running recording is
    // not interrupted.
    if (chosen.isEmpty()) return;
    // Stored before the restart, so that the new folder is already in place when the logger starts
    // again.
    folderPath.set(chosen);
    restartWhenOn();
}

// The logger's queue carries out the stop before the start.
void LoggerSection::restartWhenOn() {
    if (!on.value().toBool()) return;
    logger.stop();
    // The flag is read again after stop(), so the logger stays stopped if it no longer reads as on
    // by then.
    if (Settings::flag(QStringLiteral("logger.enabled"), false)) logger.start();
}

void LoggerSection::showStatus() {
    status->setText(statusText(logger.status(), logger.currentFile()));
    // The colour follows recording(), not the stored switch: a logger that is switched on but not
    // recording stays grey.
    setTextColor(status, logger.recording() ? Theme::onAir() : grey(0.6));
}

} // namespace vorn
