#pragma once

#include "Core/AppLog.h"

#include <QAbstractTableModel>
#include <QList>
#include <QPointer>
#include <QUuid>
#include <QWidget>
#include <optional>

class QButtonGroup;
class QTreeView;

namespace vorn {

class HistoryExportView;
class TrackDatabase;

// The log window: the recent lines of the application log as they come, narrowed to one
// kind when the presenter chooses, with the played-history export and the folder of the
// day files. Only reads the log. Main thread only.
class LogView : public QWidget {
    Q_OBJECT
public:
    // The lines a filter shows, one row each: time, kind label, text.
    class Lines : public QAbstractTableModel {
    public:
        explicit Lines(AppLog& log, QObject* parent = nullptr);

        void setFilter(std::optional<AppLog::Kind> kind);
        const std::optional<AppLog::Kind>& filter() const { return shownKind; }
        const AppLog::Line& line(int row) const { return shown.at(row); }

        int rowCount(const QModelIndex& parent = {}) const override;
        int columnCount(const QModelIndex& parent = {}) const override;
        QVariant data(const QModelIndex& index, int role) const override;

        static QColor kindColour(AppLog::Kind kind);

    private:
        void follow();
        bool passes(const AppLog::Line& line) const { return !shownKind || line.kind == *shownKind; }

        AppLog& log;
        std::optional<AppLog::Kind> shownKind;
        QList<QUuid> mirrored;     // the ids of the log's lines, as last seen
        QList<AppLog::Line> shown; // those of them that pass the filter
    };

    explicit LogView(QWidget* parent = nullptr);
    LogView(AppLog& log, TrackDatabase& database, QWidget* parent = nullptr);

    // The five segments: none (everything), then air, control, warning, error.
    static QList<std::optional<AppLog::Kind>> filters();
    void setFilter(std::optional<AppLog::Kind> kind);

    QTreeView* list() const { return view; }
    Lines& lines() const { return *model; }
    HistoryExportView* exportSheet() const;
    void openExport();
    void openLogFolder();
    QString selectedText() const;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void followNewestLine();

    AppLog& log;
    TrackDatabase& database;
    Lines* model;
    QTreeView* view;
    QButtonGroup* segments;
    QPointer<HistoryExportView> sheet;
    QUuid lastLine;
};

} // namespace vorn
