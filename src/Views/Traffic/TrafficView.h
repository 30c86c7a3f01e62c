#pragma once

#include "Traffic/TrafficInfo.h"
#include "Traffic/TrafficSpeech.h"

#include <QList>
#include <QString>
#include <QWidget>

class QAbstractButton;
class QButtonGroup;
class QComboBox;
class QLabel;
class QPushButton;
class QStackedWidget;
class QToolButton;
class QVBoxLayout;

namespace vorn {

class ElidedLabel;

// The traffic window's content: the feed's items of one kind, filtered by province, jam
// length and delay and sorted in road radio order, with the jam summary, a button that
// fetches at once and one that reads a report into the playlist, and the feed's state.
// It keeps nothing but the four settings it writes; everything shown follows the feed and
// the speech service. Main thread.
class TrafficView : public QWidget {
    Q_OBJECT
public:
    explicit TrafficView(QWidget* parent = nullptr);
    TrafficView(TrafficInfo& traffic, TrafficSpeech& speech, QWidget* parent = nullptr);

    // The order of the radio, shared with the spoken report.
    static constexpr auto radioOrder = &TrafficInfo::radioOrder;

    QList<TrafficInfo::Item> inProvince() const;
    QList<TrafficInfo::Item> shown() const;
    QString filterText() const;
    QString summary() const;
    QString statusLine() const;

    // The stored choices, with their defaults.
    static QString kind();
    static QString province();
    static qint64 minKm();
    static qint64 minDelay();

protected:
    void showEvent(QShowEvent* event) override;

private:
    void build();
    void refresh();
    void fillProvinces();
    QString emptyMessage() const;

    TrafficInfo& traffic;
    TrafficSpeech& speech;
    QButtonGroup* kinds = nullptr;
    QComboBox* provinceChoice = nullptr;
    QComboBox* lengthChoice = nullptr;
    QComboBox* delayChoice = nullptr;
    ElidedLabel* summaryLabel = nullptr;
    QToolButton* fetchButton = nullptr;
    QPushButton* readButton = nullptr;
    QStackedWidget* area = nullptr;
    QVBoxLayout* rows = nullptr;
    QLabel* emptyLabel = nullptr;
    QLabel* statusLabel = nullptr;
    bool refreshing = false;
};

} // namespace vorn
