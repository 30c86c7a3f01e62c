/*
 * Pins down how plug-in targets, descriptions and stored chains compare, print and survive a trip
 * through JSON. Chains go from a map of targets to slots through encode into text, and decode
 * brings them back. The helpers write slot JSON by hand, so that reading is also tested on text
 * the encoder would not produce. Decoding drops unknown target names and cuts long chains, but one
 * malformed slot makes it return nothing at all.
 */
#include "Plugins/PluginInfo.h"
#include "Plugins/PluginSlot.h"
#include "Plugins/PluginTarget.h"

#include <QSet>
#include <gtest/gtest.h>

using namespace vorn;

namespace {

// In upper case, as encode writes ids; a test below lowers it to show that reading takes either
// case.
const QString slotID = QStringLiteral("0A1B2C3D-4E5F-4A6B-8C7D-9E0F1A2B3C4D");

// The slots come in as finished JSON text, several of them already joined by commas.
QByteArray chainsWith(const QString& slotsJSON, const QString& target = QStringLiteral("playerA")) {
    return (QStringLiteral("{\"") + target + QStringLiteral("\":[") + slotsJSON + QStringLiteral("]}")).toUtf8();
}

// The extra text lands directly after "bypass":false, so it has to bring its own leading comma, as
// in ,"enabled":0. An info argument replaces the whole description object, which lets a case break
// a single member of it.
QString slotJSON(const QString& id, const QString& extra = {},
                 const QString& info = QStringLiteral(
                     R"({"kind":"lv2","key":"urn:a","classID":"","name":"A","vendor":""})")) {
    // One arg call with three strings substitutes in a single pass, so a percent sign inside an
    // argument is not taken for a placeholder.
    return QStringLiteral(R"({"id":"%1","info":%2,"bypass":false%3})").arg(id, info, extra);
}

} // namespace

TEST(PluginTarget, TheNineTargetsInOrderWithTheirIdsAndNames) {
    const std::vector<PluginTarget>& all = PluginTarget::all();
    QStringList ids, names;
    for (const PluginTarget& target : all) {
        ids << target.id();
        names << target.displayName();
        // The id must lead back to the same target, since stored chains are keyed by it.
        EXPECT_EQ(PluginTarget::fromID(target.id()), target);
    }
    EXPECT_EQ(ids, (QStringList{"playerA", "playerB", "cart1", "cart2", "cart3", "cart4", "jingles", "preview",
                                "stream"}));
    EXPECT_EQ(names, (QStringList{"Player A", "Player B", "Cart 1", "Cart 2", "Cart 3", "Cart 4", "Jingles",
                                  "PFL / preview (editor)", "Stream (Icecast)"}));
    EXPECT_TRUE(all.back().isStream());
    // Ids are case-sensitive; a name of no target gives none.
    for (const char* unknown : {"PlayerA", "Stream", "", "cart5"})
        EXPECT_FALSE(PluginTarget::fromID(QLatin1String(unknown))) << unknown;
    // Equality and hashing go together; the stream sorts after the buses.
    QSet<PluginTarget> set(all.begin(), all.end());
    // Two targets that compared equal would collapse in the set and leave fewer than nine.
    EXPECT_EQ(set.size(), 9);
    EXPECT_LT(PluginTarget::bus(BusID::preview), PluginTarget::stream());
    EXPECT_LT(PluginTarget::bus(BusID::playerA), PluginTarget::bus(BusID::playerB));
}

TEST(PluginInfo, KindIdAndDisplayName) {
    EXPECT_EQ(toString(PluginKind::lv2), "lv2");
    EXPECT_EQ(toString(PluginKind::vst3), "vst3");
    EXPECT_EQ(pluginKindFromString("vst3"), PluginKind::vst3);
    for (const char* other : {"au", "lv3", "LV2", ""}) EXPECT_FALSE(pluginKindFromString(QLatin1String(other)));

    const PluginInfo lv2{PluginKind::lv2, "http://lv2plug.in/plugins/eg-amp", "", "Simple Amplifier", ""};
    // The id is kind, key and class id joined by bars. Without a class id the last bar stays, so
    // the text ends in one.
    EXPECT_EQ(lv2.id(), "lv2|http://lv2plug.in/plugins/eg-amp|");
    EXPECT_EQ(lv2.displayName(), "Simple Amplifier");
    const PluginInfo vst3{PluginKind::vst3, "/usr/lib/vst3/Comp.vst3", "ABCD", "Comp", "Maker"};
    EXPECT_EQ(vst3.id(), "vst3|/usr/lib/vst3/Comp.vst3|ABCD");
    // The vendor follows the name after a dash; the amplifier above has an empty vendor and shows
    // its name alone.
    EXPECT_EQ(vst3.displayName(), QStringLiteral("Comp – Maker"));

    PluginInfo renamed = vst3;
    renamed.name = "Compressor";
    // Equality looks at the name but the id does not: a renamed plug-in keeps its id and is still
    // a different description.
    EXPECT_NE(renamed, vst3);
    EXPECT_EQ(renamed.id(), vst3.id());
    // Three entries go in, one of them twice, which leaves two. The shared id does not merge vst3
    // and renamed.
    EXPECT_EQ(QSet<PluginInfo>({vst3, renamed, vst3}).size(), 2);
}

TEST(PluginChainStore, WritesTheStoredFormExactly) {
    // The explicit length 3 makes the state exactly the bytes 01 02 FF. Their Base64 is AQL/,
    // which holds a slash and so also exercises the slash escaping in the expected text.
    PluginSlot withState{QUuid(slotID), {PluginKind::vst3, "/opt/vst3/A.vst3", "00FF", "A/B", "V"}, true,
                         QByteArray("\x01\x02\xff", 3), QByteArray("ok")};
    PluginSlot bare{QUuid(QStringLiteral("{1a2b3c4d-0000-4000-8000-00000000000f}")),
                    {PluginKind::lv2, "urn:x", "", "X", ""}, false, std::nullopt, std::nullopt};
    // Differs from bare in its id and in being switched off. Only this slot gets an "enabled"
    // member in the text, because on is the default and is left out.
    PluginSlot off = bare;
    off.id = QUuid(QStringLiteral("{1a2b3c4d-0000-4000-8000-0000000000ff}"));
    off.enabled = false;
    const QByteArray text = PluginChainStore::encode(
        {{PluginTarget::stream(), {withState}}, {PluginTarget::bus(BusID::cart2), {bare, off}},
         {PluginTarget::bus(BusID::jingles), {}}});
    // Object members come out in alphabetical order at each level, whatever order the map was
    // given in: cart2, jingles, stream. Slashes are written with a backslash, and an absent state
    // leaves its member out instead of writing null.
    EXPECT_EQ(text.toStdString(),
              R"({"cart2":[{"bypass":false,"id":"1A2B3C4D-0000-4000-8000-00000000000F",)"
              R"("info":{"classID":"","key":"urn:x","kind":"lv2","name":"X","vendor":""}},)"
              R"({"bypass":false,"enabled":false,"id":"1A2B3C4D-0000-4000-8000-0000000000FF",)"
              R"("info":{"classID":"","key":"urn:x","kind":"lv2","name":"X","vendor":""}}],"jingles":[],)"
              R"("stream":[{"bypass":true,"controllerState":"b2s=","id":"0A1B2C3D-4E5F-4A6B-8C7D-9E0F1A2B3C4D",)"
              R"("info":{"classID":"00FF","key":"\/opt\/vst3\/A.vst3","kind":"vst3","name":"A\/B","vendor":"V"},)"
              R"("state":"AQL\/"}]})");
    const auto back = PluginChainStore::decode(text);
    ASSERT_TRUE(back);
    EXPECT_EQ(back->at(PluginTarget::stream()), std::vector<PluginSlot>{withState});
    EXPECT_EQ(back->at(PluginTarget::bus(BusID::cart2)), (std::vector<PluginSlot>{bare, off}));
    // An empty chain is stored as [] and comes back as an entry of its own; at() would throw if
    // the target had been dropped.
    EXPECT_TRUE(back->at(PluginTarget::bus(BusID::jingles)).empty());

    // The scan cache is an array of the same description objects.
    const QList<PluginInfo> found{withState.info, bare.info};
    EXPECT_EQ(PluginInfo::decodeList(PluginInfo::encodeList(found)), found);
    // One entry of an unknown kind fails the whole list, just as a bad slot fails the chains.
    EXPECT_FALSE(PluginInfo::decodeList(R"([{"kind":"au","key":"1:2:3","classID":"","name":"A","vendor":""}])"));
    EXPECT_FALSE(PluginInfo::decodeList("{}"));
}

TEST(PluginChainStore, ReadsWhatDecodesAndDropsTheRest) {
    // Slashes with or without the backslash, blanks, either case of the id, absent states.
    const auto read = PluginChainStore::decode(
        chainsWith(slotJSON(slotID.toLower(), {},
                            R"({ "vendor":"", "name":"A", "kind":"vst3", "key":"\/a/b.vst3", "classID":"" })")) +
        "  ");
    ASSERT_TRUE(read);
    const PluginSlot& slot = read->at(PluginTarget::bus(BusID::playerA)).front();
    EXPECT_EQ(slot.id, QUuid(slotID));
    EXPECT_EQ(slot.info.key, "/a/b.vst3");
    // A missing member reads as no state, which is distinct from an empty one.
    EXPECT_FALSE(slot.state);
    EXPECT_FALSE(slot.controllerState);
    EXPECT_TRUE(slot.enabled); // stored without "enabled": on

    // Members that name no target are dropped, the others kept.
    const QByteArray mixed = QStringLiteral(R"({"PlayerA":[%1],"cart9":[],"playerB":[%1]})")
                                 .arg(slotJSON(slotID))
                                 .toUtf8();
    // "PlayerA" fails on its case and "cart9" is no target, so of three members only playerB
    // remains. Both %1 marks are filled by the one arg call.
    const auto kept = PluginChainStore::decode(mixed);
    ASSERT_TRUE(kept);
    ASSERT_EQ(kept->size(), 1u);
    EXPECT_EQ(kept->begin()->first, PluginTarget::bus(BusID::playerB));

    // Ten chainSlots read as their first eight, in order.
    QStringList ten;
    // The number is padded with zeros to twelve digits, so 7 ends the id in 000000000007 and each
    // slot can be told by its position.
    for (int i = 0; i < 10; ++i) ten << slotJSON(QStringLiteral("00000000-0000-4000-8000-%1").arg(i, 12, 10, QChar('0')));
    const auto cut = PluginChainStore::decode(chainsWith(ten.join(',')));
    ASSERT_TRUE(cut);
    const auto& chainSlots = cut->at(PluginTarget::bus(BusID::playerA));
    ASSERT_EQ(chainSlots.size(), 8u);
    // The last slot kept is number 7, so the cut takes slots 8 and 9 from the end.
    EXPECT_EQ(PluginSlot::idText(chainSlots[7].id), "00000000-0000-4000-8000-000000000007");
}

// Most cases spoil one detail of a slot that would otherwise read. "AQL" is AQL/ without its last
// character, and an id in braces is refused although QUuid itself parses that form. The last case
// puts the bad slot under a name that would be dropped, which shows that its slots are still
// checked first.
TEST(PluginChainStore, AnythingThatDoesNotDecodeMakesTheWholeValueUnreadable) {
    const QString info = QStringLiteral(R"({"kind":"lv2","key":"k","classID":"","name":"A","vendor":""})");
    const struct {
        const char* why;
        QByteArray text;
    } cases[] = {
        {"not JSON", "{\"playerA\":["},
        {"not an object", "[]"},
        {"a chain that is no array", R"({"playerA":{}})"},
        {"bypass missing", chainsWith(QStringLiteral(R"({"id":"%1","info":%2})").arg(slotID, info))},
        {"bypass of the wrong type", chainsWith(QStringLiteral(R"({"id":"%1","info":%2,"bypass":"false"})").arg(slotID, info))},
        {"kind au", chainsWith(slotJSON(slotID, {}, QString(info).replace("lv2", "au")))},
        {"kind lv3", chainsWith(slotJSON(slotID, {}, QString(info).replace("lv2", "lv3")))},
        {"vendor missing", chainsWith(slotJSON(slotID, {}, R"({"kind":"lv2","key":"k","classID":"","name":"A"})"))},
        {"name of the wrong type", chainsWith(slotJSON(slotID, {}, R"({"kind":"lv2","key":"k","classID":"","name":1,"vendor":""})"))},
        {"id no UUID", chainsWith(slotJSON("not-a-uuid"))},
        {"id in braces", chainsWith(slotJSON("{" + slotID + "}"))},
        {"broken Base64", chainsWith(slotJSON(slotID, R"(,"state":"@@@")"))},
        {"Base64 cut short", chainsWith(slotJSON(slotID, R"(,"controllerState":"AQL")"))},
        {"state of the wrong type", chainsWith(slotJSON(slotID, R"(,"state":null)"))},
        {"enabled of the wrong type", chainsWith(slotJSON(slotID, R"(,"enabled":0)"))},
        {"a bad slot under a name of no target", chainsWith(slotJSON("x"), "PlayerA")},
    };
    // The reason is printed on failure, since the loop's line alone would not tell which case was
    // accepted.
    for (const auto& c : cases) EXPECT_FALSE(PluginChainStore::decode(c.text)) << c.why;
}
