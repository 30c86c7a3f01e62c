#pragma once

#include <QMainWindow>
#include <QPointer>
#include <functional>

namespace vorn {

class Station;

// The one main window ("main", "Vorn Playout"): the station's main view and the menus.
// Closing it is a quit request: it closes only once the quit is agreed. Main thread only.
class MainWindow : public QMainWindow {
    Q_OBJECT
public:
    static constexpr QSize defaultSize{1500, 950};
    // The least the main view needs; the window never gets smaller, nor smaller than its
    // content's layout needs.
    static constexpr QSize minimumContentSize{1100, 700};

    explicit MainWindow(Station& station);

    Station& station() const { return hub; }
    // The main view, given by the view that fills the window; until then an empty,
    // dark surface of the least size.
    void setContent(QWidget* content);
    QWidget* content() const { return body; }

    // Asked when the window is closed; true lets it close (the quit goes on).
    std::function<bool()> closeRequested;

protected:
    void closeEvent(QCloseEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void retitle();
    void followLeastSize();

    Station& hub;
    QPointer<QWidget> body;
};

} // namespace vorn
