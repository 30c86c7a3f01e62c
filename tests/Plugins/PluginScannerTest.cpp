/*
 * Builds small VST3 bundles in temporary folders and checks what the scanner makes of them, while
 * the LV2 tests read the plug-ins installed on the machine. Single bundles go through classesIn,
 * whole folders through scanVST3, and sort settles the order shown to the user. The last test
 * takes the same path through the manager, which stores the result in the settings and reads it
 * back at the next start. The VST3 folder list is shared state, so tests that walk it set their
 * own first.
 */
#include "PluginTestRig.h"
#include "Plugins/LV2World.h"

#include <QFile>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <gtest/gtest.h>

using namespace vorn;
using namespace vorn::test;

namespace {

// A bundle folder with a module information file of that text (none: no file).
QString bundle(const QString& folder, const QString& name, const std::optional<QByteArray>& moduleInfo,
               const QString& architecture = QStringLiteral("x86_64-linux")) {
    const QString path = folder + u'/' + name;
    // The architecture folder stays empty: nothing here loads a binary, and its name alone marks
    // which processor the bundle is for.
    QDir().mkpath(path + QStringLiteral("/Contents/") + architecture);
    if (moduleInfo) {
        QDir().mkpath(path + QStringLiteral("/Contents/Resources"));
        QFile file(path + QStringLiteral("/Contents/Resources/moduleinfo.json"));
        // EXPECT, because ASSERT returns without a value and cannot be used in a function that
        // returns one.
        EXPECT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(*moduleInfo);
    }
    return path;
}

// Deliberately looser than strict JSON, with a comment, unquoted names, single quotes and trailing
// commas. The factory's vendor is there for classes that name none.
QByteArray moduleInfo(const QByteArray& classes) {
    return "{\n  // written by hand\n  \"Name\": \"x\",\n  \"Factory Info\": { Vendor: 'Factory', },\n"
           "  \"Classes\": [" + classes + "],\n}\n";
}

// The sub-categories are pasted in as they are, so the caller brings the quotes or brackets and
// can test both a list and a single string split by bars. Extra members need a leading comma.
QByteArray effectClass(const char* cid, const char* name, const char* subCategories = "['Fx']",
                       const char* extra = "") {
    return QByteArray("{ 'CID': '") + cid + "', Category: 'Audio Module Class', Name: '" + name +
           "', 'Sub Categories': " + subCategories + extra + " },";
}

// Points the scan at two empty folders for as long as it lives, the system one first. The
// destructor restores the default list before the members are destroyed, so the list does not name
// folders already removed.
class Folders {
public:
    Folders() { PluginScanner::setVST3Folders(QStringList{system.path(), user.path()}); }
    ~Folders() { PluginScanner::setVST3Folders(std::nullopt); }
    QTemporaryDir system, user;
};

class PluginScannerTest : public PluginTest {};

} // namespace

TEST_F(PluginScannerTest, TheDefaultVST3Folders) {
    // Passing no list selects the built-in one, whose order also decides which copy of a plug-in
    // is listed first.
    PluginScanner::setVST3Folders(std::nullopt);
    EXPECT_EQ(PluginScanner::vst3Folders(),
              (QStringList{"/usr/lib/vst3", "/usr/local/lib/vst3", TestEnvironment::home() + "/.vst3"}));
}

TEST_F(PluginScannerTest, ReadsTheClassesOfEachBundle) {
    Folders folders;
    // Of seven classes two should remain. BB and CC are instruments, matched as a whole word in
    // either case, while "Instrumental" in DD is a different word and passes. A class id or
    // category of the wrong type costs only that entry, and FF is not an audio module.
    const QString comp = bundle(folders.system.path(), "Comp.vst3",
                                moduleInfo(effectClass("AA", "Compressor", "'Fx|Dynamics'", ", Vendor: 'Own'") +
                                           effectClass("BB", "Synth", "'Instrument|Synth'") +
                                           effectClass("CC", "Pad", "['instrument']") +
                                           effectClass("DD", "Strings", "'Fx|Instrumental'") +
                                           "{ CID: 5, Category: 'Audio Module Class' }," +
                                           "{ CID: 'EE', Category: 7 }," +
                                           "{ CID: 'FF', Category: 'Component Controller Class' },"));
    const QList<PluginInfo> classes = PluginScanner::classesIn(comp);
    ASSERT_EQ(classes.size(), 2);
    // The class's own vendor wins over the factory's; DD has none and takes "Factory".
    EXPECT_EQ(classes[0], (PluginInfo{PluginKind::vst3, comp, "AA", "Compressor", "Own"}));
    EXPECT_EQ(classes[1], (PluginInfo{PluginKind::vst3, comp, "DD", "Strings", "Factory"}));

    // Without usable module information a bundle is one entry under its own name.
    for (const auto& [name, info] : std::vector<std::pair<QString, std::optional<QByteArray>>>{
             {"None.vst3", std::nullopt},
             {"Cut.vst3", moduleInfo(effectClass("AA", "A")).left(40)},
             {"NoClasses.vst3", QByteArray("{\"Name\": \"x\"}")},
             {"NotObjects.vst3", QByteArray("{\"Classes\": [1, 2]}")},
             {"Deep.vst3", "{\"Classes\": [" + QByteArray(70, '[') + QByteArray(70, ']') + "]}"},
             {"Huge.vst3", "{\"Classes\": [], \"Pad\": \"" + QByteArray(1024 * 1024, 'x') + "\"}"}}) {
        // Cut ends before its object closes, Deep nests 70 more arrays and Huge is over one
        // mebibyte. Huge has an empty class list, so a scanner that did read it would return
        // nothing instead of this fallback entry.
        const QString path = bundle(folders.system.path(), name, info);
        EXPECT_EQ(PluginScanner::classesIn(path),
                  QList<PluginInfo>{(PluginInfo{PluginKind::vst3, path, {}, QFileInfo(name).completeBaseName(), {}})})
            << name.toStdString();
    }
    // A readable file whose classes are all skipped gives nothing.
    EXPECT_TRUE(PluginScanner::classesIn(bundle(folders.system.path(), "Synths.vst3",
                                                moduleInfo(effectClass("BB", "Synth", "'Instrument'"))))
                    .isEmpty());
}

TEST_F(PluginScannerTest, WalksTheVST3Folders) {
    Folders folders;
    const QByteArray one = moduleInfo(effectClass("AA", "Echo"));
    // The user's copy is made first, so finding the system's copy ahead of it shows that the
    // folder list sets the order.
    bundle(folders.user.path(), "Echo.vst3", one);
    bundle(folders.system.path(), "Echo.vst3", one);
    bundle(folders.system.path() + "/vendor/deep", "Deep.VST3", moduleInfo(effectClass("CC", "Deep")));
    // Outer has neither module information nor an architecture folder, yet it is listed under its
    // own name. Arm, next, has a folder for another processor only and is left out.
    bundle(folders.system.path() + "/Outer.vst3/Contents/PlugIns", "Inner.vst3", moduleInfo(effectClass("DD", "Inner")));
    bundle(folders.system.path(), "Arm.vst3", moduleInfo(effectClass("EE", "Arm")), "aarch64-linux");
    bundle(folders.system.path(), ".Hidden.vst3", moduleInfo(effectClass("FF", "Hidden")));
    QDir().mkpath(folders.system.path() + "/loop");
    QFile::link(folders.system.path(), folders.system.path() + "/loop/back"); // a link loop
    QDir().mkpath(folders.system.path() + "/locked");
    // A folder without any permissions must not stop the walk from reaching the rest.
    QFile::setPermissions(folders.system.path() + "/locked", QFileDevice::Permissions());

    QList<PluginInfo> found = PluginScanner::scanVST3();
    // Access is given back right after the scan, so that clearing the temporary tree meets an
    // ordinary folder.
    QFile::setPermissions(folders.system.path() + "/locked", QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    QStringList names;
    // Adds the name of the folder the bundle lies in, because the two Echo copies have the same
    // plug-in name.
    for (const PluginInfo& info : found) names << info.name + " @ " + QFileInfo(info.key).path().section('/', -1);
    // The loop adds nothing twice; a bundle in a bundle is not listed; both copies of Echo are.
    const QString system = folders.system.path().section('/', -1), user = folders.user.path().section('/', -1);
    // Echo and Outer lie directly in the system folder and come before Deep, which is two folders
    // further down; the user folder follows last.
    EXPECT_EQ(names, (QStringList{"Echo @ " + system, "Outer @ " + system, "Deep @ deep", "Echo @ " + user}));
    EXPECT_TRUE(log.has("VST3 Arm.vst3: niet voor deze computer (processor) – overgeslagen"));

    PluginScanner::sort(found);
    EXPECT_EQ(found[0].name, "Deep");
    EXPECT_EQ(found[1].key, folders.system.path() + "/Echo.vst3"); // equal names keep the system folder first
    EXPECT_EQ(found[2].key, folders.user.path() + "/Echo.vst3");
}

// The kind outranks the name: "b" is LV2 and comes before "0", which is VST3.
TEST_F(PluginScannerTest, SortsLV2FirstThenByLowerCasedName) {
    QList<PluginInfo> list{{PluginKind::lv2, "urn:b", {}, "b", {}},
                           {PluginKind::vst3, "/A.vst3", {}, "A", {}},
                           {PluginKind::lv2, "urn:a", {}, "a", {}},
                           {PluginKind::vst3, "/0.vst3", {}, "0", {}}};
    PluginScanner::sort(list);
    QStringList names;
    for (const PluginInfo& info : list) names << info.name;
    EXPECT_EQ(names, (QStringList{"a", "b", "0", "A"}));
}

TEST_F(PluginScannerTest, TheLV2PluginsThatFitAChain) {
    const QList<PluginInfo> found = PluginScanner::scanLV2();
    auto listed = [&](const QString& uri) {
        // For LV2 the key is the plug-in's URI, so that is what is compared.
        return std::any_of(found.begin(), found.end(), [&](const PluginInfo& info) { return info.key == uri; });
    };
    EXPECT_TRUE(listed(ampURI));
    EXPECT_TRUE(listed(limiterURI));
    EXPECT_FALSE(listed("http://lv2plug.in/plugins/eg-fifths")); // MIDI only
    EXPECT_FALSE(listed("http://lv2plug.in/plugins/eg-sampler")); // an instrument
    // The URI identifies an LV2 plug-in by itself, so the class id stays empty.
    for (const PluginInfo& info : found) EXPECT_TRUE(info.classID.isEmpty());

}

// The scan reads the descriptions in several worlds; one world holding them all lists
// the same plug-ins, in the same order. Here each world reads one plug-in.
TEST_F(PluginScannerTest, AScanInManyWorldsListsWhatOneWorldDoes) {
    const QList<PluginInfo> found = PluginScanner::scanLV2(1);
    // The comparison side loads everything into a single world and applies the chain's conditions
    // by hand.
    LV2World world;
    QStringList expected;
    const LilvPlugins* plugins = lilv_world_get_all_plugins(world.world());
    LILV_FOREACH (plugins, i, plugins) {
        const LilvPlugin* plugin = lilv_plugins_get(plugins, i);
        int inputs = 0, outputs = 0;
        world.audioPorts(plugin, inputs, outputs);
        // A plug-in fits with one or two audio ports on each side, so one in and two out passes,
        // while none in or three out does not.
        if (!world.isInstrument(plugin) && inputs >= 1 && inputs <= 2 && outputs >= 1 && outputs <= 2)
            expected << QString::fromUtf8(lilv_node_as_uri(lilv_plugin_get_uri(plugin)));
    }
    QStringList keys;
    for (const PluginInfo& info : found) keys << info.key;
    // Guards against two empty or nearly empty lists agreeing with each other.
    EXPECT_GT(expected.size(), 4);
    EXPECT_EQ(keys, expected);
}

TEST_F(PluginScannerTest, TheManagersScanPublishesCachesAndCounts) {
    QTemporaryDir vst3;
    bundle(vst3.path(), "Echo.vst3", moduleInfo(effectClass("AA", "Echo")));
    // The rig's constructor points the scanner at a folder of its own, so the test's folder has to
    // be set after this line.
    ManagerRig rig;
    PluginScanner::setVST3Folders(QStringList{vst3.path()});
    QSignalSpy changes(rig.manager.get(), &PluginManager::changed);
    rig.manager->scan();
    EXPECT_TRUE(rig.manager->scanning());
    rig.manager->scan(); // runs already: nothing more
    ASSERT_TRUE(waitFor([&] { return !rig.manager->scanning(); }));
    const QList<PluginInfo> found = rig.manager->available();
    ASSERT_FALSE(found.isEmpty());
    // Sorting puts LV2 first, so the only VST3 plug-in ends the list.
    EXPECT_EQ(found.last().name, "Echo");
    const auto lv2 = std::count_if(found.begin(), found.end(), [](const PluginInfo& i) { return i.kind == PluginKind::lv2; });
    EXPECT_EQ(log.count(QStringLiteral("Plugins gevonden: %1 LV2, 1 VST3").arg(lv2)), 1);
    // The cache is the encoded list kept as text in the settings, and it must decode to the
    // published list in the same order.
    EXPECT_EQ(PluginInfo::decodeList(Settings::text(PluginManager::Keys::scanCache)->toUtf8()), found);
    // Turns the event loop some more, so that a summary line from a second scan would have a
    // chance to arrive before the count.
    for (int i = 0; i < 10; ++i) QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
    EXPECT_EQ(log.count("Plugins gevonden:"), 1);

    // The next start shows the cache before its own scan ends.
    PluginScanner::setVST3Folders(QStringList{vst3.path() + "/nothing"});
    ManagerRig next;
    next.manager->start();
    // The new scan looks in a folder without Echo, so its entry can only come from the stored
    // cache.
    EXPECT_EQ(next.manager->available(), found);
    ASSERT_TRUE(waitFor([&] { return !next.manager->scanning(); }));
}
