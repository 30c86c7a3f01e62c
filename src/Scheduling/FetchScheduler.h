#pragma once

#include "Scheduling/FetchJob.h"
#include "Scheduling/StoreFile.h"

#include <QList>
#include <QObject>

namespace vorn {

// Runs the fetch jobs; holds them in "downloads.json". Main thread only.
class FetchScheduler : public QObject {
    Q_OBJECT
public:
    static inline const QString fileName = QStringLiteral("downloads.json");

    static FetchScheduler& shared();
    // Loads the file; one that does not decode leaves no jobs. The program uses the
    // shared scheduler; tests make their own.
    FetchScheduler();

    const QList<FetchJob>& jobs() const { return file.value(); }
    // Writes the file when the list differs from the one held.
    void setJobs(QList<FetchJob> jobs);

signals:
    void jobsChanged();

private:
    StoreFile<QList<FetchJob>> file;
};

} // namespace vorn
