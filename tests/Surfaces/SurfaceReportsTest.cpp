/*
 * Pins down the byte layouts exchanged with USB control surfaces, along with the model tables and
 * keys that select them. Expected bytes are written out by hand, so a changed offset, header or
 * padding fails here without a device attached. The tests look models up by id and pass them to
 * the report functions, which take key counts, column counts and byte positions from them. No
 * state is shared between tests. Refused input shows up as an empty list or an empty optional.
 */
#include "Surfaces/HidApiBackend.h"
#include "Surfaces/HidReportDescriptor.h"
#include "Surfaces/StreamDeckModel.h"
#include "Surfaces/StreamDeckReports.h"
#include "Surfaces/SurfaceManager.h"
#include "Surfaces/XKeysModel.h"
#include "Surfaces/XKeysReports.h"

#include <gtest/gtest.h>

using namespace vorn;

namespace {

// Takes ints so that values such as 0xFF can stand in a braced list without a narrowing error;
// each is cut to one byte.
QByteArray bytes(std::initializer_list<int> values) {
    QByteArray made;
    for (const int value : values) made.append(char(value));
    return made;
}

// An id that is not in the table gives a default-constructed model, not a failure here, so a
// mistyped id only shows in the expectations that follow.
XKeysModel xkeys(const char* id) {
    for (const XKeysModel& model : XKeysModel::all())
        if (model.id == QLatin1String(id)) return model;
    return {};
}

StreamDeckModel streamDeck(const char* id) {
    for (const StreamDeckModel& model : StreamDeckModel::all())
        if (model.id == QLatin1String(id)) return model;
    return {};
}

// A report is 1024 bytes: 8 of header and 1016 of image. The header carries the key at byte 2, a
// last-part flag at byte 3, then the length and the part number, both low byte first. For 3000
// bytes that gives parts of 1016, 1016 and 968, so the lengths read F8 03, F8 03 and C8 03.
TEST(StreamDeckReports, ImagesAreCutIntoReportsWithHeaders) {
    QByteArray jpeg(3000, '\0');
    // The pattern differs from part to part, so swapped or repeated parts would not add up to the
    // same image.
    for (int i = 0; i < jpeg.size(); ++i) jpeg[i] = char(i * 7 + 1);
    const QList<QByteArray> reports = StreamDeckReports::image(jpeg, 4);
    ASSERT_EQ(reports.size(), 3);
    const QList<QByteArray> headers{bytes({0x02, 0x07, 0x04, 0x00, 0xF8, 0x03, 0x00, 0x00}),
                                    bytes({0x02, 0x07, 0x04, 0x00, 0xF8, 0x03, 0x01, 0x00}),
                                    bytes({0x02, 0x07, 0x04, 0x01, 0xC8, 0x03, 0x02, 0x00})};
    QByteArray payload;
    for (int i = 0; i < 3; ++i) {
        ASSERT_EQ(reports[i].size(), 1024);
        EXPECT_EQ(reports[i].left(8), headers[i]) << i;
        // 3000 - 2 × 1016 = 968, which leaves 48 bytes of padding in the last report and none in
        // the first two.
        const int length = i < 2 ? 1016 : 968;
        payload += reports[i].mid(8, length);
        EXPECT_EQ(reports[i].mid(8 + length), QByteArray(1016 - length, '\0')) << "padded with zeros";
    }
    EXPECT_EQ(payload, jpeg);

    // An image that fills one report exactly must carry the last-part flag itself, with no empty
    // report after it; one byte more needs a second report.
    const QList<QByteArray> one = StreamDeckReports::image(QByteArray(1016, 'x'), 255);
    ASSERT_EQ(one.size(), 1);
    EXPECT_EQ(one[0].left(8), bytes({0x02, 0x07, 0xFF, 0x01, 0xF8, 0x03, 0x00, 0x00}));
    EXPECT_EQ(StreamDeckReports::image(QByteArray(1017, 'x'), 0).size(), 2);
    // The key has to fit its single header byte, so 255 is the highest accepted; 256 and -1 give
    // no reports, as does an empty image.
    EXPECT_TRUE(StreamDeckReports::image({}, 1).isEmpty());
    EXPECT_TRUE(StreamDeckReports::image("x", 256).isEmpty());
    EXPECT_TRUE(StreamDeckReports::image("x", -1).isEmpty());
}

TEST(StreamDeckReports, BrightnessAndKeyStates) {
    // The three leading bytes are padded to a fixed 32.
    QByteArray brightness = bytes({0x03, 0x08, 0x46});
    brightness.append(QByteArray(29, '\0'));
    EXPECT_EQ(StreamDeckReports::brightness(), brightness);

    const StreamDeckModel mk2 = streamDeck("mk2");
    // Four header bytes, then one byte per key: 4 + 15 = 19 is the shortest report the mk2
    // accepts, so the 18 bytes below are refused.
    QByteArray report(4 + 15, '\0');
    report[0] = 1;
    report[1] = 5; // not read on the mk2
    report[4 + 3] = 1;
    // Any non-zero byte counts as pressed, not just 1.
    report[4 + 14] = char(0x80);
    const auto keys = StreamDeckReports::keys(report, mk2);
    ASSERT_TRUE(keys);
    ASSERT_EQ(keys->size(), 15u);
    for (int i = 0; i < 15; ++i) EXPECT_EQ((*keys)[size_t(i)], i == 3 || i == 14) << i;
    EXPECT_TRUE(StreamDeckReports::keys(report + QByteArray(500, '\1'), mk2))
        << "a longer report is read as far as needed";
    EXPECT_FALSE(StreamDeckReports::keys(report.left(18), mk2)) << "too short";
    QByteArray other = report;
    other[0] = 2;
    EXPECT_FALSE(StreamDeckReports::keys(other, mk2)) << "another report";
    EXPECT_FALSE(StreamDeckReports::keys({}, mk2));

    const StreamDeckModel plus = streamDeck("plus");
    // The plus uses byte 1 to tell kinds of report apart: 3 is refused and 0 is read as keys,
    // although the key bytes are the same both times.
    QByteArray dial(4 + 8, '\1');
    dial[0] = 1;
    dial[1] = 3;
    EXPECT_FALSE(StreamDeckReports::keys(dial, plus)) << "a dial or touch event of the plus";
    dial[1] = 0;
    ASSERT_TRUE(StreamDeckReports::keys(dial, plus));
    EXPECT_TRUE(StreamDeckReports::keys(dial, plus)->at(7));
}

// Three numberings of the same grid meet here. Pads and key numbers run along the rows and depend
// on the model's width, while report bits run down the columns, eight to a column.
TEST(XKeysReports, KeysPadsAndLights) {
    const XKeysModel xk80 = xkeys("xk80");
    // Double caps join two neighbouring columns, not rows, which leaves five pads to a row on the
    // xk80. Column 9, row 7 from 1 gives 1 + 7 × 5 + 9 / 2 = 40; with single caps column 9, row 3
    // gives 1 + 3 × 10 + 9 = 40.
    const struct {
        int col, row;
        bool doubleCaps;
        int start, pad;
    } pads[] = {
        {0, 0, true, 1, 1},   {1, 0, true, 1, 1},   {2, 0, true, 1, 2},  {8, 0, true, 1, 5},
        {9, 0, true, 1, 5},   {0, 7, true, 1, 36},  {9, 7, true, 1, 40}, {9, 3, false, 1, 40},
        {0, 4, false, 1, 41}, {0, 0, true, 11, 11},
    };
    for (const auto& p : pads)
        EXPECT_EQ(XKeysReports::padNumber(xk80, p.col, p.row, p.start, p.doubleCaps), p.pad)
            << p.col << "," << p.row << (p.doubleCaps ? " double" : "");
    const XKeysModel xk24 = xkeys("xk24");
    EXPECT_EQ(XKeysReports::padNumber(xk24, 0, 0, 40, false), 40);
    EXPECT_EQ(XKeysReports::padNumber(xk24, 1, 0, 40, false), 41);
    // Four columns to a row on the xk24, so the second row starts at 40 + 4.
    EXPECT_EQ(XKeysReports::padNumber(xk24, 0, 1, 40, false), 44);

    EXPECT_EQ(XKeysReports::keyNumber(xk80, 1, 0), 1);
    // Column 3, row 2: the key number is 2 × 10 + 3 = 23, the bit index 3 × 8 + 2 = 26. Mixing
    // them up would address another key.
    EXPECT_EQ(XKeysReports::keyNumber(xk80, 3, 2), 23);
    EXPECT_EQ(XKeysReports::bitIndex(3, 2), 26);
    EXPECT_EQ(XKeysReports::bitIndex(9, 7), 79);

    // Byte 2 + c, bit r.
    QByteArray report(12, '\0');
    report[2 + 1] = char(0x01);
    report[2 + 9] = char(0x80);
    // The result is compared with a value because an absent result must stay distinct from a key
    // that is up; EXPECT_FALSE would accept both.
    EXPECT_EQ(XKeysReports::keyDown(report, 1, 0), true);
    EXPECT_EQ(XKeysReports::keyDown(report, 1, 1), false);
    EXPECT_EQ(XKeysReports::keyDown(report, 9, 7), true);
    EXPECT_EQ(XKeysReports::keyDown(report, 0, 0), false);
    // Column 9 sits in byte 2 + 9 = 11, the twelfth, which the shortened report lacks.
    EXPECT_EQ(XKeysReports::keyDown(report.left(11), 9, 7), std::nullopt) << "the byte is not in the report";

    // The light index goes into a single byte after the command: 26 + 80 = 106.
    EXPECT_EQ(XKeysReports::backlight(26 + 80, XKeysReports::flash), bytes({0xB5, 106, 2}));
    EXPECT_EQ(XKeysReports::opening(), (QList<QByteArray>{bytes({0xBA, 0x40}), bytes({0xBB, 0xFF, 0xFF})}));
}

TEST(XKeysReports, JogAndShuttleAreSignedBytes) {
    const XKeysModel xk12 = xkeys("xk12");
    // Builds an 8-byte report that is zero except at one position; the xk12 has its jog at byte 6
    // and its shuttle at byte 7.
    const auto at = [](int position, int value) {
        QByteArray report(8, '\0');
        report[position] = char(value);
        return report;
    };
    // The whole signed range passes through for the jog, so 0x80 is -128.
    const struct { int value, jog; } jogs[] = {{0x01, 1}, {0xFF, -1}, {0x00, 0}, {0x7F, 127}, {0x80, -128}};
    for (const auto& j : jogs) EXPECT_EQ(XKeysReports::jog(at(6, j.value), xk12), j.jog) << j.value;
    // The shuttle is limited to -7..7 after the sign is applied: 0x09 becomes 7, and 0xF0, which
    // is -16, becomes -7.
    const struct {
        int value, shuttle;
    } shuttles[] = {{0x09, 7}, {0xF0, -7}, {0x03, 3}, {0xFD, -3}, {0x00, 0}};
    for (const auto& s : shuttles)
        EXPECT_EQ(XKeysReports::shuttle(at(7, s.value), xk12), s.shuttle) << s.value;
    EXPECT_EQ(XKeysReports::shuttle(QByteArray(7, '\0'), xk12), std::nullopt) << "outside the report";
    EXPECT_EQ(XKeysReports::jog(at(6, 1), xkeys("xk80")), std::nullopt) << "no jog wheel";
}

TEST(SurfaceModels, TablesAndLookUp) {
    const QStringList xkIDs{"xk80", "xk12", "xk24"};
    ASSERT_EQ(XKeysModel::all().size(), 3);
    for (int i = 0; i < 3; ++i) EXPECT_EQ(XKeysModel::all()[i].id, xkIDs[i]);
    EXPECT_EQ(XKeysModel::all()[1], (XKeysModel{"xk12", "XK-12 Jog & Shuttle", 4, 3, 32, 6, 7}));
    // A known product id decides by itself. Otherwise the product name is searched regardless of
    // case, and the order matters when several words match: "Jog 24 80" is an xk12 and "80 and 24"
    // an xk80.
    const struct {
        int pid;
        const char* product;
        const char* id; // "" for none
    } finds[] = {
        {1062, "", "xk12"},          {1065, "", "xk12"},          {1027, "", "xk24"},
        {1030, "", "xk24"},          {1089, "", "xk80"},          {1123, "", "xk80"},
        {9999, "XK-80 HID", "xk80"}, {9999, "Jog 24 80", "xk12"}, {9999, "JOG", "xk12"},
        {9999, "xk12 pad", "xk12"},  {9999, "80 and 24", "xk80"}, {9999, "Pad 24", "xk24"},
        {9999, "Something", ""},
    };
    for (const auto& f : finds) {
        const std::optional<XKeysModel> found = XKeysModel::find(f.pid, QString::fromLatin1(f.product));
        EXPECT_EQ(found ? found->id : QString(), QString::fromLatin1(f.id)) << f.pid << " " << f.product;
    }

    ASSERT_EQ(StreamDeckModel::all().size(), 3);
    EXPECT_EQ(StreamDeckModel::all()[0], (StreamDeckModel{"mk2", "Stream Deck", 5, 3, 72, true, false}));
    EXPECT_EQ(StreamDeckModel::all()[1], (StreamDeckModel{"xl", "Stream Deck XL", 8, 4, 96, true, false}));
    EXPECT_EQ(StreamDeckModel::all()[2], (StreamDeckModel{"plus", "Stream Deck +", 4, 2, 120, false, true}));
    const struct {
        int pid;
        const char* id;
    } decks[] = {{109, "mk2"}, {128, "mk2"}, {165, "mk2"},  {185, "mk2"}, {108, "xl"},
                 {143, "xl"},  {186, "xl"},  {132, "plus"}, {99, ""},     {96, ""}};
    for (const auto& d : decks) {
        const auto found = StreamDeckModel::find(d.pid);
        EXPECT_EQ(found ? found->id : QString(), QString::fromLatin1(d.id)) << d.pid;
    }
    // These ids have a name but no model, so find() returns nothing for 96 and 99 above while
    // unsupported() can still say what is plugged in.
    const struct {
        int pid;
        const char* name;
    } unsupported[] = {{96, "Stream Deck (origineel)"}, {99, "Stream Deck Mini"},  {144, "Stream Deck Mini"},
                       {179, "Stream Deck Mini"},       {184, "Stream Deck Mini"}, {154, "Stream Deck Neo"},
                       {134, "Stream Deck Pedal"}};
    for (const auto& u : unsupported)
        EXPECT_EQ(StreamDeckModel::unsupported(u.pid), QString::fromUtf8(u.name));
    EXPECT_EQ(StreamDeckModel::unsupported(128), std::nullopt);

    // A layout holds one entry per key, so its length must equal columns × rows: 8 for the plus,
    // 32 for the xl. An unknown id gets the 15-key layout.
    EXPECT_EQ(StreamDeckModel::defaultLayout("plus"),
              (QStringList{"PLAYA", "PLAYB", "NEXT", "JSTOP", "C1", "C2", "J1", "J2"}));
    EXPECT_EQ(StreamDeckModel::defaultLayout("other"),
              (QStringList{"PLAYA", "PLAYB", "NEXT", "STOPA", "STOPB", "C1", "C2", "C3", "C4", "JSTOP", "J1",
                           "J2", "J3", "J4", "J5"}));
    const QStringList xl = StreamDeckModel::defaultLayout("xl");
    ASSERT_EQ(xl.size(), 32);
    EXPECT_EQ(xl.mid(0, 13), (QStringList{"PLAYA", "STOPA", "PLAYB", "STOPB", "NEXT", "PFLA", "PFLB", "JSTOP",
                                          "C1", "C2", "C3", "C4", "J1"}));
    EXPECT_EQ(xl.back(), "J20");
}

TEST(HidReportDescriptor, LargestReportsWithTheirIdByte) {
    // A vendor page with numbered reports: input 1 of 512 bytes, output 2 of 1023, a feature 3.
    const QByteArray numbered =
        bytes({0x06, 0x00, 0xFF, 0x09, 0x01, 0xA1, 0x01,             //
               0x85, 0x01, 0x75, 0x08, 0x96, 0x00, 0x02, 0x81, 0x02, // input 1: 512 × 8 bits
               0x85, 0x02, 0x96, 0xFF, 0x03, 0x91, 0x02,             // output 2: 1023
               0x85, 0x03, 0x95, 0x1F, 0xB1, 0x02,                   // feature 3: 31
               0x85, 0x04, 0x95, 0x10, 0x81, 0x02,                   // input 4: 16
               0xC0});
    // Each size is the largest single report plus one id byte: 512 + 1 and 1023 + 1. Input 4 is
    // smaller and is not added to input 1, and the feature report counts for neither. The item
    // size of 8 bits is set once and carries over to the later reports.
    EXPECT_EQ(HidReportDescriptor::sizes(numbered), (HidReportDescriptor::Sizes{513, 1024}));

    // Without report ids: a 1-byte and a 32-byte input part, a 35-byte output; push and pop keep the globals.
    const QByteArray plain = bytes({0x05, 0x0C, 0x09, 0x01, 0xA1, 0x01, 0x75, 0x08, 0x95, 0x20, 0xA4, 0x95,
                                    0x01, 0x81, 0x02, 0xB4, 0x81, 0x02, 0x95, 0x23, 0x91, 0x02, 0xC0});
    // Parts of one report do add up: 1 byte after the push, then 32 once the pop restores the
    // count, makes 33. No id byte is added.
    EXPECT_EQ(HidReportDescriptor::sizes(plain), (HidReportDescriptor::Sizes{33, 35}));

    // Bits that do not fill a byte round up; a long item is skipped by its size.
    const QByteArray odd = bytes({0xFE, 0x02, 0x10, 0xAA, 0xBB, 0x75, 0x01, 0x95, 0x05, 0x81, 0x02});
    // Five 1-bit fields take one byte; a direction without a report has size 0.
    EXPECT_EQ(HidReportDescriptor::sizes(odd), (HidReportDescriptor::Sizes{1, 0}));

    EXPECT_EQ(HidReportDescriptor::sizes({}), std::nullopt);
    EXPECT_EQ(HidReportDescriptor::sizes(bytes({0x06, 0x00})), std::nullopt) << "cut off inside an item";
    // The long item announces nine data bytes but only one follows.
    EXPECT_EQ(HidReportDescriptor::sizes(bytes({0xFE, 0x09, 0x10, 0x00})), std::nullopt);
}

TEST(SurfaceKeys, LocationAndDeviceKey) {
    // The bus fills the top byte and each port takes the next four bits from the left, so bus 1
    // with ports 1.4 gives 01 14 00 00. A seventh port is dropped, and a port number too large for
    // four bits, such as 20, becomes F.
    EXPECT_EQ(HidApiBackend::locationID(1, "1.4"), 0x01140000u);
    EXPECT_EQ(HidApiBackend::locationID(3, "2"), 0x03200000u);
    EXPECT_EQ(HidApiBackend::locationID(2, "1.2.3.4.5.6.7"), 0x02123456u) << "six ports fit";
    EXPECT_EQ(HidApiBackend::locationID(1, "20"), 0x01F00000u);
    EXPECT_NE(HidApiBackend::locationID(1, "1.4"), HidApiBackend::locationID(1, "1.3"));

    HidInterface unit;
    unit.vendorID = 4057;
    unit.productID = 128;
    unit.locationID = 20;
    EXPECT_EQ(SurfaceManager::deviceKey(unit), "4057-128-20");
    // The key is written in decimal: 0x01140000 is 18087936.
    unit.locationID = 0x01140000;
    EXPECT_EQ(SurfaceManager::deviceKey(unit), "4057-128-18087936");
}

} // namespace
