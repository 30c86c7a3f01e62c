/*
 * Lists installed LV2 and VST3 effects by reading their description files. scanLV2 walks lilv's
 * plug-in list in portions, with a new world for each, to bound the memory that descriptions take.
 * scanVST3 searches the folder trees for bundles, drops those built only for other processors and
 * lets classesIn turn the rest into entries. The VST3 folder list is the one state kept between
 * calls, guarded by a mutex; sort is a separate step that the scans do not call.
 */
#include "Plugins/PluginScanner.h"

#include "Core/AppLanguage.h"
#include "Core/AppLog.h"
#include "Plugins/Json5Reader.h"
#include "Plugins/LV2World.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonObject>
#include <QSet>
#include <algorithm>
#include <mutex>
#include <set>
#include <sys/stat.h>

namespace vorn {

namespace {

std::mutex foldersLock;
std::optional<QStringList> replacedFolders;

constexpr int deepestFolder = 32; // beyond this a folder tree is not searched

// Follows folder links but visits every real folder once, so a link loop ends.
void findBundles(const QString& folder, int depth, std::set<std::pair<dev_t, ino_t>>& visited, QStringList& found) {
    struct stat info {};
    // stat follows links, so a dangling link ends here. The top folder has depth 0, so folders
    // down to 32 levels below it are read.
    if (depth > deepestFolder || ::stat(QFile::encodeName(folder).constData(), &info) != 0 || !S_ISDIR(info.st_mode))
        return;
    // Device and inode together name a real folder, whatever path led to it; a second arrival
    // fails to insert and turns back.
    if (!visited.insert({info.st_dev, info.st_ino}).second) return;
    const QStringList names = QDir(folder).entryList(QDir::AllEntries | QDir::NoDotAndDotDot, QDir::Name);
    for (const QString& name : names) {
        const QString path = folder + u'/' + name;
        if (name.endsWith(QLatin1String(".vst3"), Qt::CaseInsensitive)) {
            found << path; // never searched inside: a bundle within a bundle is no plug-in of its own
        } else if (QFileInfo(path).isDir()) {
            findBundles(path, depth + 1, visited, found);
        }
    }
}

// True when the bundle holds code for some processors, none of them ours.
bool onlyForOtherProcessors(const QString& bundle) {
    // With only aarch64-linux present the answer is true; with x86_64-linux beside it, or with no
    // such folder at all, it is false and the bundle stays in the scan.
    const QStringList folders =
        QDir(bundle + QStringLiteral("/Contents")).entryList({QStringLiteral("*-linux")}, QDir::Dirs | QDir::NoDotAndDotDot);
    return !folders.isEmpty() && !folders.contains(QStringLiteral("x86_64-linux"));
}

// Only the last ending goes: "/usr/lib/vst3/Tape.2.vst3" gives "Tape.2".
QString bundleName(const QString& bundle) { return QFileInfo(bundle).completeBaseName(); }

// Takes both forms of the value: "Fx|Reverb" and ["Fx", "Reverb"] give the same two parts. One
// array element that is not text empties the whole list, which classesIn then reads as no
// instrument.
QStringList subCategoriesOf(const QJsonValue& value) {
    if (value.isString()) return value.toString().split(u'|', Qt::SkipEmptyParts);
    QStringList list;
    if (!value.isArray()) return list;
    for (const QJsonValue& part : value.toArray()) {
        if (!part.isString()) return {};
        list << part.toString();
    }
    return list;
}

// The description files of a plug-in that this world has not read yet, with their size.
qint64 unreadDescriptionFiles(const LilvPlugin* plugin, const QSet<QString>& read, QStringList& files) {
    qint64 bytes = 0;
    const LilvNodes* uris = lilv_plugin_get_data_uris(plugin);
    LILV_FOREACH (nodes, i, uris) {
        char* path = lilv_file_uri_parse(lilv_node_as_uri(lilv_nodes_get(uris, i)), nullptr);
        if (!path) continue;
        const QString file = QString::fromUtf8(path);
        lilv_free(path);
        // A file counts once per world: not again when an earlier plug-in brought it in, nor when
        // this one names it twice.
        if (read.contains(file) || files.contains(file)) continue;
        files << file;
        bytes += QFileInfo(file).size();
    }
    return bytes;
}

} // namespace

// Example with a limit of 1000 and plug-ins with 600, 300 and 400 unread bytes: the first world
// takes two (900), since the third would make 1300; done becomes 2, and the next world skips two
// positions and takes the third.
QList<PluginInfo> PluginScanner::scanLV2(qint64 bytesPerWorld) {
    QList<PluginInfo> found;
    int done = 0;
    for (bool more = true; more;) {
        LV2World world; // the scan's own: a lilv world is used by one thread
        const LilvPlugins* plugins = lilv_world_get_all_plugins(world.world());
        int position = 0, taken = 0;
        qint64 bytes = 0;
        QSet<QString> read;
        more = false;
        // The list is in the same order in every world: by address.
        LILV_FOREACH (plugins, i, plugins) {
            if (position++ < done) continue;
            const LilvPlugin* plugin = lilv_plugins_get(plugins, i);
            QStringList files;
            const qint64 added = unreadDescriptionFiles(plugin, read, files);
            // The first plug-in of a world is taken whatever its size; otherwise one larger than
            // the limit would never be passed and the loop would not end.
            if (taken > 0 && bytes + added > bytesPerWorld) {
                more = true;
                break;
            }
            // Counted before the filter below, because done is a position in the full list, not a
            // number of results.
            ++taken;
            bytes += added;
            for (const QString& file : files) read.insert(file);
            int inputs = 0, outputs = 0;
            world.audioPorts(plugin, inputs, outputs);
            if (world.isInstrument(plugin) || inputs < 1 || inputs > 2 || outputs < 1 || outputs > 2) continue;
            LilvNode* name = lilv_plugin_get_name(plugin);
            LilvNode* author = lilv_plugin_get_author_name(plugin);
            found.append({PluginKind::lv2, QString::fromUtf8(lilv_node_as_uri(lilv_plugin_get_uri(plugin))),
                          QString(), name ? QString::fromUtf8(lilv_node_as_string(name)) : QString(),
                          author ? QString::fromUtf8(lilv_node_as_string(author)) : QString()});
            // Name and author nodes belong to the caller, and freeing null is allowed; the URI
            // node stays with the plug-in.
            lilv_node_free(name);
            lilv_node_free(author);
        }
        done += taken;
    }
    return found;
}

QStringList PluginScanner::vst3Folders() {
    const std::lock_guard guard(foldersLock);
    if (replacedFolders) return *replacedFolders;
    return {QStringLiteral("/usr/lib/vst3"), QStringLiteral("/usr/local/lib/vst3"), QDir::homePath() + QStringLiteral("/.vst3")};
}

// nullopt brings the three standard folders back.
void PluginScanner::setVST3Folders(std::optional<QStringList> folders) {
    const std::lock_guard guard(foldersLock);
    replacedFolders = std::move(folders);
}

QList<PluginInfo> PluginScanner::scanVST3() {
    QList<PluginInfo> found;
    for (const QString& folder : vst3Folders()) {
        std::set<std::pair<dev_t, ino_t>> visited;
        QStringList bundles;
        findBundles(folder, 0, visited, bundles);
        for (const QString& bundle : bundles) {
            if (onlyForOtherProcessors(bundle)) {
                AppLog::shared().log(AppLog::Kind::warning,
                                     L("VST3 %1: niet voor deze computer (processor) – overgeslagen")
                                         .arg(QFileInfo(bundle).fileName()));
                continue;
            }
            found += classesIn(bundle);
        }
    }
    return found;
}

// A missing, oversized or unreadable description, or one with a wrongly shaped class list, gives a
// single entry with an empty class id, so the bundle still appears. A well-formed list without
// effects gives no entries at all.
QList<PluginInfo> PluginScanner::classesIn(const QString& bundle) {
    const PluginInfo fallback{PluginKind::vst3, bundle, QString(), bundleName(bundle), QString()};
    QFile file(bundle + QStringLiteral("/Contents/Resources/moduleinfo.json"));
    // Only a regular file of reasonable size: a FIFO or a huge file cannot hold up a scan.
    if (!QFileInfo(file.fileName()).isFile() || file.size() > largestModuleInfo || !file.open(QIODevice::ReadOnly))
        return {fallback};
    // The limit is applied again here, so a file that grows after the size check is still read
    // only up to one byte past it.
    const auto document = Json5Reader::parse(file.read(largestModuleInfo + 1));
    if (!document || !document->isObject()) return {fallback};
    const QJsonObject module = document->toObject();
    const QJsonValue classes = module.value(QLatin1String("Classes"));
    if (!classes.isArray()) return {fallback};
    for (const QJsonValue& entry : classes.toArray())
        if (!entry.isObject()) return {fallback};

    const QJsonValue factoryVendor = module.value(QLatin1String("Factory Info")).toObject().value(QLatin1String("Vendor"));
    const QString defaultVendor = factoryVendor.isString() ? factoryVendor.toString() : QString();
    QList<PluginInfo> found;
    for (const QJsonValue& entry : classes.toArray()) {
        const QJsonObject effect = entry.toObject();
        const QJsonValue category = effect.value(QLatin1String("Category"));
        const QJsonValue cid = effect.value(QLatin1String("CID"));
        if (!category.isString() || category.toString() != QLatin1String("Audio Module Class") || !cid.isString())
            continue;
        const QStringList kinds = subCategoriesOf(effect.value(QLatin1String("Sub Categories")));
        if (std::any_of(kinds.begin(), kinds.end(),
                        [](const QString& part) { return part.compare(QLatin1String("Instrument"), Qt::CaseInsensitive) == 0; }))
            continue;
        const QJsonValue name = effect.value(QLatin1String("Name"));
        const QJsonValue vendor = effect.value(QLatin1String("Vendor"));
        found.append({PluginKind::vst3, bundle, cid.toString(), name.isString() ? name.toString() : bundleName(bundle),
                      vendor.isString() ? vendor.toString() : defaultVendor});
    }
    return found;
}

void PluginScanner::sort(QList<PluginInfo>& list) {
    // Lowering matters: compared as they stand, "Zoom" would come before "amp", because capitals
    // have lower codes.
    std::stable_sort(list.begin(), list.end(), [](const PluginInfo& a, const PluginInfo& b) {
        const QString kindA = toString(a.kind), kindB = toString(b.kind);
        if (kindA != kindB) return kindA < kindB;
        return a.name.toLower() < b.name.toLower();
    });
}

} // namespace vorn
