#pragma once

#include "Plugins/PluginSlot.h"
#include "Plugins/PluginTarget.h"

#include <QList>
#include <QWidget>

class QLabel;
class QListWidget;
class QToolButton;
class QPushButton;
class QProgressBar;
class QVBoxLayout;

namespace vorn {

class PluginManager;
class Station;

// The settings page "Plugins": the targets in use on the left, the selected target's
// chain of slot rows on the right with the add menu, the rescan and six help texts.
// It keeps nothing of its own but the selected target: every control calls the plug-in
// manager, and every change it or the station publishes draws the page again.
class PluginSettings : public QWidget {
    Q_OBJECT
public:
    PluginSettings(Station& station, PluginManager& manager, QWidget* parent = nullptr);

    static QString title(); // "Plugins", the settings window's tab
    static QString symbol() { return QStringLiteral("puzzlepiece.extension"); }

    // The targets shown: the buses in use (carts by the cart count, the jingles when on),
    // the preview bus, then the stream.
    static QList<PluginTarget> targetsFor(int cartCount, bool jinglesEnabled);
    // "Vertraging: 12.5 ms"; empty for no latency.
    static QString latencyText(double seconds);
    // A plug-in name as a button or menu title: "&" shown as itself, never an accelerator.
    static QString literal(const QString& text);

    const PluginTarget& bus() const { return selected; }
    void select(const PluginTarget& target);

private:
    void scheduleRedraw();
    void redraw();
    void redrawTargets();
    void redrawChain();
    QWidget* slotRow(const PluginSlot& slot, int index, int count);
    void fillAddMenu();

    Station& station;
    PluginManager& manager;
    PluginTarget selected = PluginTarget::bus(BusID::playerA);
    bool redrawPending = false;
    QListWidget* targets = nullptr;
    QLabel* header = nullptr;
    QLabel* latency = nullptr;
    QWidget* chain = nullptr;
    QVBoxLayout* chainRows = nullptr;
    QToolButton* addButton = nullptr;
    QPushButton* rescan = nullptr;
    QProgressBar* spinner = nullptr;
    QLabel* count = nullptr;
};

} // namespace vorn
