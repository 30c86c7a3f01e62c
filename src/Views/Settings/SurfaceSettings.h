#pragma once

#include <QWidget>

class QCheckBox;
class QLabel;
class QVBoxLayout;

namespace vorn {

class LabelledStepper;
class SurfaceManager;

// The settings page "Bediening": the keypads the surface manager found, their reconnect,
// the X-keys keys over the jingles, and one action per key of every connected Stream Deck.
// Every write goes through the manager, which tells the keypads at once.
class SurfaceSettings : public QWidget {
    Q_OBJECT
public:
    explicit SurfaceSettings(SurfaceManager& manager, QWidget* parent = nullptr);

    static QString title(); // "Bediening"
    static QString symbol() { return QStringLiteral("keyboard"); }

private:
    void scheduleDevices();
    void showDevices();
    void showState();
    void showSettings();
    QWidget* streamDeckEditor(const QString& id, const QString& name, const QString& modelID);

    SurfaceManager& manager;
    QVBoxLayout* deviceRows;
    QLabel* none;
    QLabel* problem;
    QLabel* lastEvent;
    LabelledStepper* firstKey;
    QCheckBox* doubleCaps;
    QVBoxLayout* editors;
    QLabel* noStreamDeck;
    bool devicesPending = false;
};

} // namespace vorn
