#pragma once

#include <QHash>
#include <QObject>
#include <QString>
#include <functional>
#include <vector>

class QAction;
class QMainWindow;
class QMenu;

namespace vorn {

class Station;

// The main window's menus: Bestand, Venster, Playout and Help, each command a call into
// the station or the auxiliary windows. Titles are looked up again at every change of
// language; the automation title and the two disabled rows follow the station and the
// traffic setting. Main thread only.
class MenuCommands : public QObject {
    Q_OBJECT
public:
    // What the menus reach outside the station and the windows: filled in by the entry.
    struct Environment {
        std::function<bool()> trafficOn;           // the setting "traffic.enabled"
        std::function<void()> presentationScreen; // closes it when open, else opens it
        std::function<void()> about;
        std::function<void()> settings;
        std::function<void()> quit;
    };

    MenuCommands(QMainWindow& window, Station& station, Environment environment);

    // A command by its name ("startNext", "autoMode", "fadeCart3", ...), for the views
    // and tests that look for one.
    QAction* action(const QString& name) const { return actions.value(name); }
    QMenu* menu(const QString& name) const { return menus.value(name); }

    // Looks every title up again in the language in force.
    void retitle();
    // The titles and enabled states that depend on the station and the settings.
    void refresh();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    QMenu* addMenu(QMainWindow& window, const QString& name, std::function<QString()> title);
    QString automationTitle() const;
    QAction* add(QMenu* menu, const QString& name, std::function<QString()> title, std::function<void()> run);

    Station& station;
    Environment environment;
    QHash<QString, QAction*> actions;
    QHash<QString, QMenu*> menus;
    std::vector<std::pair<QObject*, std::function<QString()>>> titles;
};

} // namespace vorn
