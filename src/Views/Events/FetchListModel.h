#pragma once

#include "Scheduling/FetchScheduler.h"

#include <QAbstractListModel>
#include <QUuid>
#include <optional>

namespace vorn {

// The fetch jobs as list rows in their stored order, following every publication of the
// jobs and of the running set. The row's switch writes `enabled`; a job that ran shows
// its outcome's symbol, a running one none (the list shows its progress instead).
class FetchListModel : public QAbstractListModel {
    Q_OBJECT
public:
    enum Role { runningRole = Qt::UserRole + 10 };

    explicit FetchListModel(FetchScheduler& scheduler, QObject* parent = nullptr);

    // "checkmark.circle.fill" or "exclamationmark.triangle.fill"; empty while the job runs
    // or before it ever ran.
    static QString statusSymbol(const FetchJob& job, bool running);

    std::optional<QUuid> id(int row) const;
    int row(const QUuid& id) const;

    int rowCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    Qt::ItemFlags flags(const QModelIndex& index) const override;
    bool setData(const QModelIndex& index, const QVariant& value, int role) override;

private:
    void reload();

    FetchScheduler& scheduler;
};

} // namespace vorn
