/*
 * Builds one process-wide thread pool on first use.
 */
#include "Audio/Analysis/AnalysisThreads.h"

#include <QThreadPool>

namespace vorn::AnalysisThreads {

QThreadPool& pool() {
    // Never deleted, so no static destructor waits for running work at exit.
    static QThreadPool* const threads = [] {
        auto* created = new QThreadPool;
        created->setObjectName(QStringLiteral("AudioAnalysis"));
        return created;
    }();
    return *threads;
}

} // namespace vorn::AnalysisThreads
