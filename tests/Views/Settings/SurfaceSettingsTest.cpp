/*
 * Runs the surfaces settings page against a real SurfaceManager whose USB side is a
 * MemoryHidBackend held in memory. A case first writes settings, interfaces or open failures, then
 * starts the manager if it needs devices, and shows the page. Edits made in the page's widgets are
 * followed into Settings and back out to the other editors. The manager owns the backend and the
 * page refers to the manager, which fixes the order in which they are taken down. Devices and some
 * page updates arrive through the event loop, so those checks wait for a condition.
 */
#include "Views/Settings/SurfaceSettings.h"

#include "Surfaces/MemoryHid.h"
#include "Surfaces/StreamDeckModel.h"
#include "Surfaces/SurfaceManager.h"
#include "Surfaces/XKeysModel.h"
#include "Views/Kit/Theme.h"
#include "Views/Settings/ActionPicker.h"
#include "Views/Settings/SettingsTestRig.h"

#include <QCheckBox>
#include <QGridLayout>
#include <QJsonArray>
#include <QJsonDocument>
#include <QLabel>
#include <QPushButton>
#include <QSpinBox>

using namespace vorn;
using namespace vorn::test;

namespace {

// Decks made here differ only in path and location, so two of them are the same model on different
// ports and share the layout key "xl".
HidInterface streamDeckXL(const QString& path, quint32 location) {
    HidInterface made;
    made.path = path;
    made.vendorID = StreamDeckModel::vendorID;
    made.productID = 108;
    made.product = QStringLiteral("Stream Deck XL");
    made.usagePage = 12;
    made.usage = 1;
    made.maxInputReportSize = 32;
    made.maxOutputReportSize = 20;
    made.locationID = location;
    return made;
}

class SurfaceSettingsTest : public SettingsCase {
protected:
    void SetUp() override {
        SettingsCase::SetUp();
        for (const QString& key : {SurfaceManager::Keys::xkeysStart, SurfaceManager::Keys::xkeysDoubleCaps("xk80"),
                                   SurfaceManager::Keys::streamDeckLayout("mk2"), SurfaceManager::Keys::streamDeckLayout("xl"),
                                   SurfaceManager::Keys::streamDeckLayout("plus")})
            Settings::remove(key);
        auto made = std::make_unique<MemoryHidBackend>();
        // The plain pointer is taken before ownership moves into the options. It lets a case
        // change interfaces and failures later, and is valid only as long as the manager lives.
        backend = made.get();
        SurfaceManager::Options options;
        options.backend = std::move(made);
        options.station = [this]() -> Station& { return station(); };
        manager = std::make_unique<SurfaceManager>(std::move(options));
    }
    void TearDown() override {
        // The page was built on a reference to the manager and has to go first.
        page.reset();
        manager.reset();
        SettingsCase::TearDown();
    }
    void show() {
        page = std::make_unique<SurfaceSettings>(*manager);
        page->resize(800, 640);
        page->show();
    }
    template <typename T> T* find(const QString& name) const {
        T* found = page->findChild<T*>(name);
        EXPECT_NE(found, nullptr) << name.toStdString();
        return found;
    }
    // isVisibleTo() asks whether the widget would show if the page did, so the answer does not
    // depend on the state of the page's own window.
    bool visible(const QString& name) const { return find<QWidget>(name)->isVisibleTo(page.get()); }
    QList<ActionPicker*> keys(const QString& deviceID) const {
        QList<ActionPicker*> pickers;
        // The pickers are named key0, key1 and so on, and the first missing number ends the list.
        // A device without an editor gives an empty list, which lets a case poll until the editor
        // has been made.
        if (auto* editor = page->findChild<QWidget*>("editor." + deviceID))
            for (int key = 0;; ++key) {
                auto* picker = editor->findChild<ActionPicker*>(QStringLiteral("key%1").arg(key));
                if (!picker) break;
                pickers << picker;
            }
        return pickers;
    }

    MemoryHidBackend* backend = nullptr;
    std::unique_ptr<SurfaceManager> manager;
    std::unique_ptr<SurfaceSettings> page;
};

} // namespace

TEST_F(SurfaceSettingsTest, WithoutKeypadsTheXKeysSettingsStillWork) {
    // Zero lies below the lowest key number the page offers, which is 1. The box shows 1, while
    // the stored 0 stays until someone edits.
    Settings::setInteger(SurfaceManager::Keys::xkeysStart, 0);
    show();
    EXPECT_TRUE(visible("noDevices"));
    EXPECT_EQ(find<QLabel>("noDevices")->text(), "Geen X-Keys of Stream Deck gevonden. Sluit er een aan via USB.");
    EXPECT_TRUE(visible("noStreamDeck"));
    EXPECT_FALSE(visible("problem"));
    auto* first = find<QSpinBox>("firstKey");
    EXPECT_EQ(first->text(), "Eerste toets (linksboven) = jingle 1");
    EXPECT_EQ(Settings::integer(SurfaceManager::Keys::xkeysStart), 0) << "shown, not written";
    // The spy starts after the page is shown, so it counts edits only: one for 41, which the box
    // limits to 40, and one for -3, which becomes 1.
    QSignalSpy changes(manager.get(), &SurfaceManager::settingsChanged);
    first->setValue(41);
    EXPECT_EQ(Settings::integer(SurfaceManager::Keys::xkeysStart), 40);
    first->setValue(-3);
    EXPECT_EQ(Settings::integer(SurfaceManager::Keys::xkeysStart), 1);
    EXPECT_EQ(changes.count(), 2);
    EXPECT_TRUE(find<QCheckBox>("doubleCaps")->isChecked());
    find<QCheckBox>("doubleCaps")->click();
    EXPECT_EQ(Settings::flag(SurfaceManager::Keys::xkeysDoubleCaps("xk80")), false);

    for (const char* stored : {"99", "tekst"}) {
        // The old page goes before the setting changes, so each value is read by a newly built
        // one. "99" is a number and is limited to 40; "tekst" is not a number and falls back to 1.
        page.reset();
        Settings::setText(SurfaceManager::Keys::xkeysStart, stored);
        show();
        EXPECT_EQ(find<QSpinBox>("firstKey")->text(),
                  QString(stored) == "99" ? "Eerste toets (linksboven) = jingle 40" : "Eerste toets (linksboven) = jingle 1");
        EXPECT_EQ(Settings::text(SurfaceManager::Keys::xkeysStart), stored);
    }
}

TEST_F(SurfaceSettingsTest, TwoXLDecksEditOneSharedLayout) {
    backend->interfaces = {streamDeckXL("/dev/hidraw1", 10), streamDeckXL("/dev/hidraw2", 20)};
    manager->start();
    ASSERT_TRUE(turnUntil([&] { return manager->devices().size() == 2; }));
    show();
    EXPECT_FALSE(visible("noDevices"));
    EXPECT_FALSE(visible("noStreamDeck"));
    const QString one = manager->devices()[0].id, two = manager->devices()[1].id;
    const QList<ActionPicker*> first = keys(one), second = keys(two);
    ASSERT_EQ(first.size(), 32);
    ASSERT_EQ(second.size(), 32);
    QStringList codes;
    for (ActionPicker* picker : first) codes << picker->code();
    // Twelve named actions and J1 to J20 fill the 32 keys.
    QStringList expected{"PLAYA", "STOPA", "PLAYB", "STOPB", "NEXT", "PFLA", "PFLB", "JSTOP", "C1", "C2", "C3", "C4"};
    for (int n = 1; n <= 20; ++n) expected << QStringLiteral("J%1").arg(n);
    EXPECT_EQ(codes, expected);
    EXPECT_EQ(first[0]->currentText(), SurfaceAction(QString("PLAYA")).label());
    auto* grid = qobject_cast<QGridLayout*>(first[8]->parentWidget()->layout()->itemAt(1)->layout());
    ASSERT_NE(grid, nullptr);
    int row = -1, column = -1, rowSpan = 0, columnSpan = 0;
    grid->getItemPosition(grid->indexOf(first[8]), &row, &column, &rowSpan, &columnSpan);
    // Key 8 is the ninth key: 8 / 8 is row 1 and 8 % 8 is column 0.
    EXPECT_EQ(std::pair(row, column), std::pair(1, 0)) << "eight columns";

    // The entry is looked up by its code, not by its translated label. Only activated() is sent,
    // as on a user's choice.
    emit first[3]->activated(first[3]->findData("NEXT"));
    EXPECT_EQ(SurfaceManager::streamDeckLayout("xl")[3], "NEXT");
    EXPECT_TRUE(shows([&] { return second[3]->code() == "NEXT"; })) << "the other deck shows the same list";

    page->findChild<QWidget*>("editor." + two)->findChild<QPushButton*>("allJingles")->click();
    QStringList jingles;
    for (int n = 1; n <= 32; ++n) jingles << QStringLiteral("J%1").arg(n);
    EXPECT_EQ(Settings::json(SurfaceManager::Keys::streamDeckLayout("xl"))->toVariant().toStringList(), jingles);
    EXPECT_TRUE(shows([&] { return first[0]->code() == "J1" && first[31]->code() == "J32"; }));
    page->findChild<QWidget*>("editor." + one)->findChild<QPushButton*>("standard")->click();
    // Going back to the standard removes the key instead of storing the default list; both decks
    // then show the built-in layout again.
    EXPECT_FALSE(Settings::contains(SurfaceManager::Keys::streamDeckLayout("xl")));
    EXPECT_TRUE(shows([&] { return second[0]->code() == "PLAYA"; }));
}

TEST_F(SurfaceSettingsTest, AStoredLayoutIsShownAsTheManagerReadsIt) {
    // The three entries cover a known code, an unknown one and a known one in lower case. The
    // short list is filled up with empty codes to 32 for display only.
    Settings::setJson(SurfaceManager::Keys::streamDeckLayout("xl"), QJsonDocument(QJsonArray{"NEXT", "XYZ", "j3"}));
    backend->interfaces = {streamDeckXL("/dev/hidraw1", 10)};
    manager->start();
    ASSERT_TRUE(turnUntil([&] { return manager->devices().size() == 1; }));
    show();
    const QList<ActionPicker*> pickers = keys(manager->devices()[0].id);
    ASSERT_EQ(pickers.size(), 32) << "padded to the model's keys";
    EXPECT_EQ(pickers[0]->code(), "NEXT");
    EXPECT_EQ(pickers[1]->code(), "") << "an unknown code is no action";
    EXPECT_EQ(pickers[2]->code(), "J3");
    EXPECT_EQ(pickers[31]->code(), "");
    EXPECT_EQ(Settings::json(SurfaceManager::Keys::streamDeckLayout("xl"))->array().size(), 3) << "nothing written by showing";
}

TEST_F(SurfaceSettingsTest, ReconnectClearsTheProblemAndOpensABusyUnitAtOnce) {
    const QString path = "/dev/hidraw3";
    backend->interfaces = {streamDeckXL(path, 30)};
    // The failure is in place before start(), so the first attempt to open the path already meets
    // it.
    backend->failures[path] = EBUSY;
    manager->start();
    show();
    ASSERT_TRUE(shows([&] { return visible("problem"); }));
    EXPECT_EQ(find<QLabel>("problem")->text(), *manager->problem());
    EXPECT_EQ(find<QLabel>("problem")->palette().color(QPalette::WindowText), Theme::warn());
    EXPECT_EQ(backend->opens[path], 1);

    backend->failures.erase(path);
    QList<std::optional<QString>> seen;
    // Each change of the problem is recorded as it happens. The first recorded value must be
    // empty, which shows that the old text is dropped before the new attempt has a result.
    QObject::connect(manager.get(), &SurfaceManager::problemChanged, page.get(), [&] { seen << manager->problem(); });
    find<QPushButton>("reconnect")->click();
    ASSERT_FALSE(seen.isEmpty());
    EXPECT_EQ(seen.first(), std::nullopt) << "cleared before the pass";
    EXPECT_EQ(backend->opens[path], 2) << "no waiting for the retry time";
    EXPECT_TRUE(shows([&] { return !visible("problem"); }));
    EXPECT_TRUE(shows([&] { return find<QLabel>("lastEvent")->text() == "Laatste: " + manager->lastEvent(); }));
    // value(0) gives a default device while the list is still empty, so the condition can be
    // polled before the deck is there.
    EXPECT_TRUE(shows([&] { return !keys(manager->devices().value(0).id).isEmpty(); }));
}
