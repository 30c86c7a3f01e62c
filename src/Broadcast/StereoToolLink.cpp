/*
 * Finds an installed Stereo Tool, starts it, and gathers the preset files on the computer. Opening
 * resolves the program afresh each time: the stored choice first, then known folders, then desktop
 * entries, and the file panel when these give nothing. The preset search runs on a worker that
 * shares just an atomic search number with the object; its results travel back to the main thread,
 * where they are sorted and announced. A new search or the destructor raises that number, which
 * makes an older walk give up.
 */
#include "Broadcast/StereoToolLink.h"

#include "Core/AppLanguage.h"
#include "Core/AppLog.h"
#include "Core/MainThread.h"
#include "Core/Settings.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QFileInfo>
#include <QProcess>
#include <QSet>
#include <QStandardPaths>
#include <QTextStream>
#include <algorithm>
#include <dirent.h>
#include <sys/stat.h>

namespace vorn {

namespace {

const QString appKey = QStringLiteral("stereotool.app");

// The file test comes first because folders usually carry the execute bit too. QFileInfo follows
// links, so a link to a program passes.
bool isExecutableFile(const QString& path) {
    const QFileInfo info(path);
    return info.isFile() && info.isExecutable();
}

// Matches the start of the name only: "StereoTool_x64" passes, "my-stereotool" does not.
bool namesStereoTool(const QString& name) {
    const QString lower = name.toLower();
    return lower.startsWith(QLatin1String("stereo tool")) || lower.startsWith(QLatin1String("stereotool"));
}

} // namespace

// The kernel's own trees and every mount that is not on a local disk (network shares
// and FUSE, where a walk could take hours or hang).
QSet<QString> StereoToolLink::foldersLeftAlone() {
    static const QSet<QString> kinds{
        QStringLiteral("proc"),     QStringLiteral("sysfs"),      QStringLiteral("devtmpfs"),
        QStringLiteral("devpts"),   QStringLiteral("cgroup"),     QStringLiteral("cgroup2"),
        QStringLiteral("securityfs"), QStringLiteral("debugfs"),  QStringLiteral("tracefs"),
        QStringLiteral("pstore"),   QStringLiteral("bpf"),        QStringLiteral("mqueue"),
        QStringLiteral("hugetlbfs"), QStringLiteral("configfs"),  QStringLiteral("fusectl"),
        QStringLiteral("autofs"),   QStringLiteral("binfmt_misc"), QStringLiteral("rpc_pipefs"),
        QStringLiteral("nfs"),      QStringLiteral("nfs4"),       QStringLiteral("cifs"),
        QStringLiteral("smb3"),     QStringLiteral("smbfs"),      QStringLiteral("9p"),
        QStringLiteral("afs"),      QStringLiteral("ceph"),       QStringLiteral("glusterfs"),
        QStringLiteral("davfs"),    QStringLiteral("ncpfs"),      QStringLiteral("fuse"),
    };
    // These four are skipped even when the mount table cannot be read.
    QSet<QString> skipped{QStringLiteral("/proc"), QStringLiteral("/sys"), QStringLiteral("/dev"),
                          QStringLiteral("/run")};
    QFile mounts(QStringLiteral("/proc/self/mounts"));
    if (!mounts.open(QIODevice::ReadOnly)) return skipped;
    // Read in one go, because files under /proc report a size of zero. The final line break leaves
    // an empty last piece, which the field count below drops.
    for (const QByteArray& line : mounts.readAll().split('\n')) {
        const QList<QByteArray> fields = line.split(' ');
        if (fields.size() < 3) continue;
        const QString kind = QString::fromLatin1(fields[2]);
        // FUSE mounts usually name their helper after a dot, as in "fuse.sshfs", so the fixed set
        // alone would miss them.
        if (kinds.contains(kind) || kind.startsWith(QLatin1String("fuse.")))
            // The mount table writes blanks and other odd bytes in a path as octal escapes.
            skipped.insert(QString::fromLocal8Bit(fields[1]).replace(QLatin1String("\\040"), QLatin1String(" ")));
    }
    return skipped;
}

StereoToolLink::Places StereoToolLink::systemPlaces() {
    return {{QStringLiteral("/opt"), QDir::homePath() + QStringLiteral("/Applications")},
            QStandardPaths::standardLocations(QStandardPaths::ApplicationsLocation), QStringLiteral("/")};
}

StereoToolLink& StereoToolLink::shared() {
    static StereoToolLink* link = new StereoToolLink(systemPlaces()); // lives for the whole run
    return *link;
}

StereoToolLink::StereoToolLink(Places given) : chosenPath(Settings::text(appKey, QString())), places(std::move(given)) {}

StereoToolLink::~StereoToolLink() {
    *alive = false;
    ++*latestSearch; // a walk still running stops at its next folder
}

// Stores the path unchecked and signals even when it is unchanged; appURL() tests whether it
// exists at each use.
void StereoToolLink::setAppPath(const QString& path) {
    chosenPath = path;
    Settings::setText(appKey, path);
    emit appPathChanged();
}

// ---- Finding and opening ---------------------------------------------------

std::optional<QString> StereoToolLink::programInFolder(const QString& folder) {
    // System also lists broken links, so one with a matching name can be the first match and leave
    // this folder without a program.
    QStringList names = QDir(folder).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden | QDir::System,
                                               QDir::NoSort);
    std::sort(names.begin(), names.end()); // code-point order: upper case before lower case
    const auto first = std::find_if(names.begin(), names.end(), namesStereoTool);
    if (first == names.end()) return std::nullopt;
    // Only the first match counts; when it is no program, this folder has none.
    const QString path = folder + QLatin1Char('/') + *first;
    return isExecutableFile(path) ? std::optional(path) : std::nullopt;
}

// Unlike programInFolder(), an entry that fails a test does not end the search: the next entry,
// then the next folder, gets its turn.
std::optional<QString> StereoToolLink::programOfDesktopEntry() const {
    for (const QString& folder : places.applicationFolders) {
        QStringList entries = QDir(folder).entryList({QStringLiteral("*.desktop")}, QDir::Files, QDir::Name);
        for (const QString& entry : entries) {
            QFile file(folder + QLatin1Char('/') + entry);
            if (!file.open(QIODevice::ReadOnly)) continue;
            QString name, exec;
            bool main = false;
            for (const QString& raw : QString::fromUtf8(file.readAll()).split(QLatin1Char('\n'))) {
                const QString line = raw.trimmed();
                // Keys count only inside the main group, so the Name and Exec of a "[Desktop
                // Action …]" group are passed over. A translated "Name[nl]=" does not match
                // either, which keeps the test below on the untranslated name.
                if (line.startsWith(QLatin1Char('['))) main = line == QLatin1String("[Desktop Entry]");
                else if (main && line.startsWith(QLatin1String("Name=")) && name.isEmpty()) name = line.mid(5);
                else if (main && line.startsWith(QLatin1String("Exec=")) && exec.isEmpty()) exec = line.mid(5);
            }
            if (!name.startsWith(QLatin1String("Stereo Tool")) || exec.isEmpty()) continue;
            // The program is the command's first word; field codes (%f, %u …) are for arguments.
            QString program = QProcess::splitCommand(exec).value(0);
            if (program.isEmpty()) continue;
            // A bare command such as "stereotool" is looked up on the PATH; the result is empty
            // when it is not there.
            if (!program.contains(QLatin1Char('/'))) program = QStandardPaths::findExecutable(program);
            if (!program.isEmpty() && isExecutableFile(program)) return program;
        }
    }
    return std::nullopt;
}

// A stored path that has vanished is passed over but stays in the settings, so it counts again
// once the file is back.
std::optional<QString> StereoToolLink::appURL() const {
    if (!chosenPath.isEmpty() && QFileInfo::exists(chosenPath)) return chosenPath;
    for (const QString& folder : places.folders)
        if (const auto program = programInFolder(folder)) return program;
    return programOfDesktopEntry();
}

void StereoToolLink::open() {
    const auto program = appURL();
    // chooseApp(true) calls back into open() after storing the choice, and appURL() then finds
    // that path first. Cancelling the panel ends the round.
    if (!program) return chooseApp(true);
    // Started on its own, never through a shell; an instance that runs already is the
    // desktop's to bring forward.
    QProcess process;
    process.setProgram(*program);
    process.setWorkingDirectory(QFileInfo(*program).absolutePath());
    if (!process.startDetached())
        AppLog::shared().log(AppLog::Kind::error, L("Stereo Tool openen mislukt: %1").arg(process.errorString()));
}

void StereoToolLink::chooseApp(bool thenOpen) {
    const auto chosen = askForApp ? askForApp() : std::nullopt;
    if (!chosen || chosen->isEmpty()) return;
    setAppPath(*chosen);
    if (thenOpen) open();
}

// On the window it was asked from, the settings window that stays on top included.
std::optional<QString> StereoToolLink::askWithPanel() {
    QFileDialog panel(QApplication::activeWindow(), L("Kies Stereo Tool"), QStringLiteral("/opt"));
    panel.setOption(QFileDialog::DontUseNativeDialog); // the native ones cannot show only programs
    panel.setFileMode(QFileDialog::ExistingFile);
    // AllDirs keeps every folder visible for browsing, while Executable narrows the files.
    panel.setFilter(QDir::AllDirs | QDir::Files | QDir::Executable | QDir::NoDotAndDotDot);
    if (panel.exec() != QDialog::Accepted || panel.selectedFiles().isEmpty()) return std::nullopt;
    const QString path = panel.selectedFiles().first();
    return isExecutableFile(path) ? std::optional(path) : std::nullopt;
}

// ---- Presets ---------------------------------------------------------------

bool StereoToolLink::isPreset(const QString& fileName) { return fileName.endsWith(QLatin1String(".sts"), Qt::CaseInsensitive); }

// Callable while a search runs: the newer number outdates the older walk, and searchingChanged is
// not emitted a second time. The previous list stays in place until the new results are published.
void StereoToolLink::findPresets() {
    const uint64_t search = ++*latestSearch;
    if (!isSearching) {
        isSearching = true;
        emit searchingChanged();
    }
    // The walk reads the counter through its own shared pointer, so it needs nothing of the
    // object. `this` is used only in the posted task, once the weak token shows the object still
    // exists.
    walker.async([root = places.presetRoot, search, latest = latestSearch, token = std::weak_ptr<bool>(alive), this] {
        const QSet<QString> skipped = foldersLeftAlone();
        QList<Found> results;
        QStringList folders{root};
        // Depth first, names in order: the order results come in when their dates are equal.
        while (!folders.isEmpty()) {
            // Leaves without posting; the search that took over will reset isSearching.
            if (latest->load() != search) return; // a newer search took over
            const QString folder = folders.takeLast();
            if (skipped.contains(folder)) continue;
            DIR* listing = ::opendir(QFile::encodeName(folder).constData());
            if (!listing) continue; // unreadable: nothing in it
            QStringList names;
            while (const dirent* entry = ::readdir(listing)) {
                const QString name = QFile::decodeName(entry->d_name);
                if (name != QLatin1String(".") && name != QLatin1String("..")) names << name;
            }
            ::closedir(listing);
            std::sort(names.begin(), names.end());
            QStringList below;
            for (const QString& name : names) {
                const QString path = folder.endsWith(QLatin1Char('/')) ? folder + name : folder + QLatin1Char('/') + name;
                struct stat info {};
                // lstat does not follow links, so a link back to a parent folder cannot trap the
                // walk in a circle. Linked presets are left out as well.
                if (::lstat(QFile::encodeName(path).constData(), &info) != 0) continue;
                if (S_ISDIR(info.st_mode)) {
                    below << path; // a link to a folder is no folder here
                } else if (S_ISREG(info.st_mode) && isPreset(name)) {
                    results.append({path, QDateTime::fromSecsSinceEpoch(info.st_mtim.tv_sec).addMSecs(info.st_mtim.tv_nsec / 1000000)});
                }
            }
            // takeLast() pops from the end: "a", "b" go on as "b", "a", so "a" and all below it is
            // walked before "b".
            std::reverse(below.begin(), below.end());
            folders << below;
        }
        MainThread::post([this, token, search, results = std::move(results)]() mutable {
            if (token.lock()) publish(search, std::move(results));
        });
    });
}

void StereoToolLink::publish(uint64_t search, QList<Found> results) {
    // Checked again here, since a newer search may have begun after the walk finished but before
    // this task ran.
    if (search != latestSearch->load()) return;
    // A stable sort keeps the walk's order among presets with equal dates.
    std::stable_sort(results.begin(), results.end(), [](const Found& a, const Found& b) { return a.changed > b.changed; });
    found.clear();
    for (const Found& result : results) found << result.path;
    // Both the list and the flag are settled before either signal, so a slot on presetsChanged
    // already sees the search as finished.
    isSearching = false;
    emit presetsChanged();
    emit searchingChanged();
}

} // namespace vorn
