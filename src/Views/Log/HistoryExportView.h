#pragma once

#include "Library/TrackDatabase.h"

#include <QDate>
#include <QDateTime>
#include <QDialog>
#include <QList>
#include <QString>
#include <functional>
#include <optional>

class QCheckBox;
class QDateEdit;
class QLabel;
class QPushButton;
class QSpinBox;

namespace vorn {

// The export of the played history of a range of whole days into a semicolon file that a
// spreadsheet opens directly. A sheet of the log window, made anew at every opening.
class HistoryExportView : public QDialog {
    Q_OBJECT
public:
    struct Keys {
        static inline const QString musicOnly = QStringLiteral("export.musicOnly");
        static inline const QString minSeconds = QStringLiteral("export.minSeconds");
    };
    struct Range {
        QDate from;
        QDate to;
        bool operator==(const Range&) const = default;
    };

    explicit HistoryExportView(QWidget* parent = nullptr);
    HistoryExportView(TrackDatabase& database, QWidget* parent = nullptr);

    // Asks where to write, given the proposed file name; empty: cancelled. The default is
    // a save panel for csv files.
    std::function<QString(QWidget* parent, const QString& proposedName)> chooseFile;

    Range range() const;
    void setRange(const Range& range);
    const QList<TrackDatabase::HistoryEntry>& preview() const { return read; }
    QList<TrackDatabase::HistoryEntry> rows() const;
    const std::optional<QString>& message() const { return shownMessage; }

    void reload();
    void setMonth(int offset);
    void setQuarter();
    void exportRows();

    // The rules, as functions of their inputs.
    static QDateTime rangeStart(const QDate& from) { return from.startOfDay(); }
    static QDateTime rangeEnd(const QDate& to) { return to.addDays(1).startOfDay(); }
    static Range month(const QDate& today, int offset);
    static Range previousQuarter(const QDate& today);
    static QList<TrackDatabase::HistoryEntry> filtered(const QList<TrackDatabase::HistoryEntry>& entries,
                                                       bool musicOnly, qint64 minSeconds);
    static QString proposedName(const Range& range);
    static QString summary(const QList<TrackDatabase::HistoryEntry>& rows);
    static QByteArray fileText(const QList<TrackDatabase::HistoryEntry>& rows);
    static QString headerLine();

    // The widgets, for tests and screen readers.
    QPushButton* exportButton() const { return exportAction; }
    QLabel* messageLabel() const { return messageText; }
    QLabel* summaryLabel() const { return summaryText; }
    QCheckBox* musicOnlyBox() const { return musicOnlyToggle; }
    QSpinBox* minSecondsBox() const { return minSecondsStepper; }

protected:
    void showEvent(QShowEvent* event) override;

private:
    void refresh();
    void showMessage(const QString& text, bool failed);

    TrackDatabase& database;
    QList<TrackDatabase::HistoryEntry> read;
    std::optional<QString> shownMessage;
    QDateEdit* fromEdit;
    QDateEdit* toEdit;
    QCheckBox* musicOnlyToggle;
    QSpinBox* minSecondsStepper;
    QLabel* minSecondsLabel;
    QLabel* summaryText;
    QLabel* messageText;
    QPushButton* exportAction;
};

} // namespace vorn
