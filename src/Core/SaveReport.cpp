#include "Core/SaveReport.h"

#include "Core/AppLanguage.h"
#include "Core/AppLog.h"

#include <QHash>
#include <QSet>
#include <mutex>

namespace vorn::SaveReport {

namespace {

struct Reported {
    std::mutex lock;
    QHash<QString, QSet<QString>> reasons; // by file: the failures told since its last good write
};

Reported& reported() {
    static Reported* const instance = new Reported; // saves may run while the process ends
    return *instance;
}

} // namespace

void failed(const QString& path, const QString& reason) {
    Reported& told = reported();
    {
        std::lock_guard guard(told.lock);
        QSet<QString>& reasons = told.reasons[path];
        if (reasons.contains(reason)) return;
        reasons.insert(reason);
    }
    AppLog::shared().log(AppLog::Kind::warning, L("%1 kan niet worden bewaard: %2").arg(path, reason));
}

void succeeded(const QString& path) {
    Reported& told = reported();
    std::lock_guard guard(told.lock);
    told.reasons.remove(path);
}

} // namespace vorn::SaveReport
