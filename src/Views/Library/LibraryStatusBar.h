#pragma once

#include <QList>
#include <QString>
#include <QWidget>
#include <optional>

class QLabel;
class QProgressBar;

namespace vorn {

class ElidedLabel;
class Library;

// The library window's bottom line: how many rows show and how long they last, how many
// are selected, and at the right the first of the information batch, the maintenance, the
// import (with its progress) or else the hint.
class LibraryStatusBar : public QWidget {
    Q_OBJECT
public:
    struct Status {
        enum class Kind { batch, maintenance, import, hint };
        Kind kind = Kind::hint;
        QString text;
        double progress = 0; // with import, 0…1
        bool operator==(const Status&) const = default;
    };
    static Status status(const std::optional<QString>& batch, const std::optional<QString>& maintenance,
                         const std::optional<QString>& import, double importProgress);
    static QString summary(qsizetype rows, double seconds);
    static QString selected(qsizetype count);
    // The summed duration of the rows; a duration that is no finite positive number adds nothing.
    static double totalDuration(const Library& library, const QList<qsizetype>& rows);

    explicit LibraryStatusBar(QWidget* parent = nullptr);

    void showRows(qsizetype rows, double seconds, qsizetype selectedCount);
    void showStatus(const Status& status);

    QString summaryText() const;
    QString selectedText() const; // empty while nothing is selected
    QString statusText() const;
    const Status& shownStatus() const { return current; }

private:
    QLabel* summaryLabel;
    QLabel* selectedLabel;
    QProgressBar* spinner;
    QProgressBar* progress;
    ElidedLabel* statusLabel;
    Status current;
};

} // namespace vorn
