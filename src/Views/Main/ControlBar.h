#pragma once

#include <QWidget>
#include <functional>

class QAbstractButton;
class QPushButton;

namespace vorn {

class BevelButton;
class Station;

// The bar above the running playlist: Live or Automatic, start the next player, and the
// tool buttons (library, generator, timed actions, Stereo Tool, traffic, settings). The
// tool row shows its labelled version when that fits beside the other two, else symbols
// only.
class ControlBar : public QWidget {
    Q_OBJECT
public:
    ControlBar(Station& station, std::function<void()> openSettings, QWidget* parent = nullptr);

    bool showsLabels() const;
    QWidget* labelledRow() const { return labelled; }
    QWidget* symbolRow() const { return symbols; }

protected:
    void resizeEvent(QResizeEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private:
    QWidget* makeToolRow(bool labels);
    void follow();
    void chooseRow();
    void retranslate();

    Station& station;
    std::function<void()> openSettings;
    QPushButton* live = nullptr;
    QPushButton* automatic = nullptr;
    BevelButton* startNext = nullptr;
    QWidget* labelled = nullptr;
    QWidget* symbols = nullptr;
};

} // namespace vorn
