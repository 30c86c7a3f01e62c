#pragma once

#include "Scheduling/ProgramClock.h"
#include "Scheduling/StoreFile.h"

#include <QList>
#include <QObject>

namespace vorn {

// Every hour clock of the installation, in list order, mirrored in "clocks.json" after
// every change. Main thread only.
class ClockStore : public QObject {
    Q_OBJECT
public:
    static inline const QString fileName = QStringLiteral("clocks.json");

    static ClockStore& shared();
    // Loads the file: its clocks, or the example clock alone when there are none. The
    // program uses the shared store; tests make their own.
    ClockStore();

    const QList<ProgramClock>& clocks() const { return file.value(); }
    void setClocks(QList<ProgramClock> clocks);
    // A new example clock "Voorbeeld" of six slots, with new ids on every call.
    static ProgramClock example();

signals:
    void clocksChanged();

private:
    StoreFile<QList<ProgramClock>> file;
};

} // namespace vorn
