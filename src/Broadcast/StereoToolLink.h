#pragma once

#include "Core/SerialQueue.h"

#include <QDateTime>
#include <QObject>
#include <QSet>
#include <QString>
#include <QStringList>
#include <atomic>
#include <functional>
#include <memory>
#include <optional>

namespace vorn {

// The link to the outside Stereo Tool application, where the presets the processing
// library loads are made: finds the program, lets the user point to it when it cannot
// be found, starts it, and searches the computer for preset files (".sts"). Main
// thread; the search walks the file systems on a worker of its own.
class StereoToolLink : public QObject {
    Q_OBJECT
public:
    // Where it looks; tests point these at folders of their own.
    struct Places {
        QStringList folders;             // searched in order for a "Stereo Tool…" program
        QStringList applicationFolders;  // desktop entries, in order
        QString presetRoot = QStringLiteral("/");
    };
    static Places systemPlaces(); // "/opt", "~/Applications"; the XDG applications folders

    static StereoToolLink& shared();
    explicit StereoToolLink(Places places);
    ~StereoToolLink() override;

    const QString& appPath() const { return chosenPath; }
    void setAppPath(const QString& path); // stores "stereotool.app"
    const QStringList& presets() const { return found; } // newest first
    bool searching() const { return isSearching; }

    std::optional<QString> appURL() const;
    void open();
    void chooseApp(bool thenOpen);
    void findPresets();

    // The open panel; none when cancelled. Tests answer in its place.
    std::function<std::optional<QString>()> askForApp = &StereoToolLink::askWithPanel;
    static std::optional<QString> askWithPanel();

    // A file name the search takes: ending in ".sts", in any letter case.
    static bool isPreset(const QString& fileName);
    // Folders the search never enters: /proc, /sys, /dev, /run and the mounts of
    // kernel, network and FUSE file systems, as the mount table lists them now.
    static QSet<QString> foldersLeftAlone();

signals:
    void appPathChanged();
    void presetsChanged();
    void searchingChanged();

private:
    struct Found {
        QString path;
        QDateTime changed;
    };
    static std::optional<QString> programInFolder(const QString& folder);
    std::optional<QString> programOfDesktopEntry() const;
    void publish(uint64_t search, QList<Found> results);

    QString chosenPath;
    QStringList found;
    bool isSearching = false;
    Places places;
    std::shared_ptr<std::atomic<uint64_t>> latestSearch = std::make_shared<std::atomic<uint64_t>>(0);
    std::shared_ptr<bool> alive = std::make_shared<bool>(true);
    SerialQueue walker{QStringLiteral("vorn.broadcast.preset-search")};
};

} // namespace vorn
