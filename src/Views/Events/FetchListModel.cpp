/*
 * Answers the view straight from the scheduler's jobs and running set and holds no rows of its
 * own, so following a publication takes no more than a model reset. Writing goes the other way:
 * setData() changes the job through a binding and leaves it to the scheduler's signal to update
 * the view.
 */
#include "Views/Events/FetchListModel.h"

#include "Views/Events/ListBinding.h"
#include "Views/Events/SwitchRowDelegate.h"
#include "Views/Kit/SymbolIcon.h"
#include "Views/Kit/Theme.h"

namespace vorn {

FetchListModel::FetchListModel(FetchScheduler& scheduler, QObject* parent)
    : QAbstractListModel(parent), scheduler(scheduler) {
    connect(&scheduler, &FetchScheduler::jobsChanged, this, &FetchListModel::reload);
    connect(&scheduler, &FetchScheduler::runningChanged, this, &FetchListModel::reload);
}

QString FetchListModel::statusSymbol(const FetchJob& job, bool running) {
    if (running || !job.lastRun) return {};
    return job.lastOK ? QStringLiteral("checkmark.circle.fill") : QStringLiteral("exclamationmark.triangle.fill");
}

std::optional<QUuid> FetchListModel::id(int row) const {
    if (row < 0 || row >= scheduler.jobs().size()) return std::nullopt;
    return scheduler.jobs()[row].id;
}

int FetchListModel::row(const QUuid& id) const {
    const QList<FetchJob>& jobs = scheduler.jobs();
    for (int row = 0; row < jobs.size(); ++row)
        if (jobs[row].id == id) return row;
    return -1;
}

int FetchListModel::rowCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : int(scheduler.jobs().size());
}

QVariant FetchListModel::data(const QModelIndex& index, int role) const {
    // The scheduler's list can already be shorter than the view assumes, until the reset reaches
    // the view.
    if (!index.isValid() || index.row() >= scheduler.jobs().size()) return {};
    const FetchJob& job = scheduler.jobs()[index.row()];
    const bool running = scheduler.running().contains(job.id);
    switch (role) {
    case Qt::DisplayRole:
    case Qt::AccessibleTextRole:
        return job.name;
    case SwitchRowDelegate::subtitleRole:
        return job.scheduleText();
    case Qt::CheckStateRole:
        return job.enabled ? Qt::Checked : Qt::Unchecked;
    case Qt::DecorationRole: {
        const QString symbol = statusSymbol(job, running);
        if (symbol.isEmpty()) return {};
        // The colour follows the same lastOK as the symbol, so the two agree.
        return SymbolIcon::icon(symbol, job.lastOK ? Theme::ready() : Theme::warn());
    }
    case runningRole:
        return running;
    default:
        return {};
    }
}

Qt::ItemFlags FetchListModel::flags(const QModelIndex& index) const {
    if (!index.isValid()) return Qt::NoItemFlags;
    return Qt::ItemIsEnabled | Qt::ItemIsSelectable | Qt::ItemIsUserCheckable | Qt::ItemNeverHasChildren;
}

bool FetchListModel::setData(const QModelIndex& index, const QVariant& value, int role) {
    // An invalid index has row -1, for which id() gives nothing, so it ends in the refusal below.
    const auto jobID = id(index.row());
    if (role != Qt::CheckStateRole || !jobID) return false;
    jobBinding(scheduler, *jobID).change([&value](FetchJob& job) { job.enabled = value.toInt() == Qt::Checked; });
    return true;
}

// A reset makes views drop their selection and current row; FetchView::listChanged() puts them
// back by job id.
void FetchListModel::reload() {
    beginResetModel();
    endResetModel();
}

} // namespace vorn
