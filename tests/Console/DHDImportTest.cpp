/*
 * Feeds small export texts and files to DHDExport and compares what comes out, from raw bytes to
 * stored JSON. Bytes are decoded to text, the text is cut into lines, and a line counts when it
 * stands under a section heading the parser knows; the result then yields the menu groups, the
 * names by address and the JSON form. Lists are compared whole, so order and absent values matter
 * as much as content.
 */
#include "Console/DHDImport.h"

#include "support/TestEnvironment.h"

#include <QFile>
#include <gtest/gtest.h>

using namespace vorn;
using Logic = DHDExport::Logic;
using Channel = DHDExport::Channel;

namespace {

DHDExport parse(const QString& text) { return DHDExport::parse(text, QStringLiteral("studio.dpx")); }

// The QFile closes when it goes out of scope on return, so the bytes are written out before the
// caller opens the path.
QString writeFile(const QString& name, const QByteArray& bytes) {
    const QString path = vorn::test::TestEnvironment::home() + QLatin1Char('/') + name;
    QFile file(path);
    file.open(QIODevice::WriteOnly | QIODevice::Truncate);
    file.write(bytes);
    return path;
}

TEST(DHDExportParse, LogicsFromTheirSections) {
    const DHDExport result = parse(QStringLiteral("[GlobalLogics]\n"
                                                  "0x1A2B = Mic 1 ; LF\n"
                                                  "0x0001 = Zonder type\n"
                                                  "0X0002 =\n"
                                                  "+3 = Met plus ; Key ; extra\n"
                                                  "[Logic.Studio]\n"
                                                  "1A2B = Dubbel ; GPI\n"
                                                  "00FF = Deur ; GPI\n"
                                                  "[Logic.Leeg]\n"
                                                  "; a comment = not a logic\n"
                                                  "   ;   indented comment\n"));
    // File order is kept and an identifier counts once: 1A2B under Logic.Studio is dropped because
    // GlobalLogics already gave it. A missing name or type becomes an empty string, and a third
    // field such as "extra" is ignored.
    const QList<Logic> expected{{0x1A2B, "Mic 1", "LF", true},
                                {0x0001, "Zonder type", "", true},
                                {0x0002, "", "", true},
                                {0x0003, "Met plus", "Key", true},
                                {0x00FF, "Deur", "GPI", false}};
    EXPECT_EQ(result.logics, expected);
    EXPECT_TRUE(result.mixers.isEmpty());
    EXPECT_EQ(result.fileName, "studio.dpx");
}

TEST(DHDExportParse, Identifiers) {
    // An optional 0x comes first, then an optional plus, then hexadecimal digits that must fit 32
    // bits: "0x+1A" gives 0x1A, "+0x1A" fails on the x, and "1FFFFFFFF" is one digit too long.
    const struct {
        const char* text;
        std::optional<uint32_t> id;
    } cases[] = {
        {"1a2B", 0x1A2B}, {"0x1A2B", 0x1A2B}, {"0X1a2b", 0x1A2B}, {"+1A", 0x1A},  {"0x+1A", 0x1A},
        {"FFFFFFFF", 0xFFFFFFFF}, {"10", 0x10}, {"", std::nullopt}, {"0x", std::nullopt}, {"+", std::nullopt},
        {"G1", std::nullopt}, {"1FFFFFFFF", std::nullopt}, {"-1", std::nullopt}, {"1 2", std::nullopt},
        {"+0x1A", std::nullopt}, {"１２", std::nullopt}, // full-width digits
    };
    for (const auto& c : cases) EXPECT_EQ(DHDExport::hex(QString::fromUtf8(c.text)), c.id) << c.text;
    // A line whose key is no identifier is skipped in every section.
    EXPECT_TRUE(parse(QStringLiteral("[GlobalLogics]\n= leeg\n0x = kaal\nZZ = fout\n100000000 = groot\n")).logics.isEmpty());
}

TEST(DHDExportParse, ChannelsOfEachMixer) {
    const DHDExport result = parse(QStringLiteral("[Channels.MixerA.Main]\n"
                                                  "10 = Mic 1 ; 0x1000 ; 0x2000\n"
                                                  "11 = Mic 2\n"
                                                  "3 = Drie ; geen ; 0x0123\n"
                                                  "1 = Een ; abc\n"
                                                  "3 = Drie bis\n"
                                                  "[Channels.Leeg]\n"
                                                  "[Channels.1.A.B]\n1 = x\n"
                                                  "[Channels.Studio.]\n1 = x\n"
                                                  "[Channels.]\n1 = x\n"
                                                  "[Channels...Dots.Tail]\n1 = x\n"));
    // Six headings give five mixers, since Leeg has no channels. The assert also guards the index
    // 0 used below.
    ASSERT_EQ(result.mixers.size(), 5);
    QStringList names;
    for (const auto& mixer : result.mixers) names << mixer.name;
    // The name splits at the first dot once empty parts are passed over: "1.A.B" becomes "1 ·
    // A.B", "Studio." loses its trailing dot and "..Dots.Tail" starts at Dots.
    EXPECT_EQ(names, QStringList({"MixerA · Main", "1 · A.B", "Studio", "", "Dots · Tail"}));
    // Channel numbers are hexadecimal too, so 10 becomes 16. They are sorted by number, and the
    // two entries for 3 both stay, in file order. "geen" is no identifier and leaves its own field
    // empty without shifting the 0x0123 after it.
    const QList<Channel> expected{{1, "Een", 0xABC, std::nullopt},
                                  {3, "Drie", std::nullopt, 0x0123},
                                  {3, "Drie bis", std::nullopt, std::nullopt},
                                  {16, "Mic 1", 0x1000, 0x2000},
                                  {17, "Mic 2", std::nullopt, std::nullopt}};
    EXPECT_EQ(result.mixers[0].channels, expected);
}

TEST(DHDExportParse, LinesOutsideTheReadSectionsAreIgnored) {
    const DHDExport result = parse(QStringLiteral("0x10 = voor de eerste kop\n"
                                                  "[General]\n0x11 = andere sectie\n"
                                                  "[globallogics]\n0x12 = andere schrijfwijze\n"
                                                  "[ GlobalLogics ]\n0x13 = spaties in de kop\n"
                                                  "[GlobalLogics] ; commentaar\n0x14 = de sectie blijft\n"
                                                  "[GlobalLogics]\ngeen is-teken\n0x15 = telt\n"));
    // Headings match exactly, in case and spacing. "[GlobalLogics] ; commentaar" is no heading
    // because text follows the bracket, so 0x14 still belongs to the ignored section before it.
    ASSERT_EQ(result.logics.size(), 1);
    EXPECT_EQ(result.logics[0].id, 0x15u);
}

TEST(DHDExportParse, LineBreaksAndBlanks) {
    // CR LF, VT, FF, NEL and the two Unicode separators end lines; tab, no-break space
    // and ideographic space are blanks.
    const QString text = QStringLiteral("[GlobalLogics]\r\n1 = Een\r\n2 = Twee\u000B3 = Drie\u000C4 = Vier\u0085"
                                        "5 = Vijf\u20286 = Zes\u2029\t7\u00A0=\u3000Zeven ; LF\u00A0\r");
    const DHDExport result = parse(text);
    QStringList names;
    for (const Logic& logic : result.logics) names << logic.name;
    EXPECT_EQ(names, QStringList({"Een", "Twee", "Drie", "Vier", "Vijf", "Zes", "Zeven"}));
    EXPECT_EQ(result.logics.last().type, "LF");
}

TEST(DHDExportGroups, MenusGroupTheLogicsAndNamesPreferNonGlobal) {
    const DHDExport result = parse(QStringLiteral("[GlobalLogics]\n10 = Globaal ; LF\n20 = Alleen globaal\n"
                                                  "[Logic.A]\n30 = Fader 1 ; FS (Fader)\n31 = Kanaal 1 ; PFL (Ch)\n"
                                                  "32 = Toets ; Key\n33 = Ingang ; GPI\n34 = Iets ; key\n"
                                                  "[Logic.B]\n35 = Functie ; LF\n"));
    QStringList titles;
    QList<int> sizes;
    for (const auto& [title, logics] : result.groups()) {
        titles << title;
        sizes << int(logics.size());
    }
    EXPECT_EQ(titles, QStringList({"Global logics (GL)", "Kanalen en faders (FS, PFL, FF)", "Logic functions (LF)",
                                   "Toetsen", "GPI", "Overige"}));
    // Eight logics make nine entries: "Globaal" is listed in the global group and again under LF.
    // "Alleen globaal" has no type, yet does not fall into "Overige". Types compare by case, so
    // "key" lands there while "Key" does not.
    EXPECT_EQ(sizes, QList<int>({2, 2, 2, 1, 1, 1}));
    EXPECT_EQ(result.groups().last().second.front().name, "Iets");
    EXPECT_TRUE(parse(QStringLiteral("[Logic.A]\n1 = a ; LF\n")).groups().size() == 1);

    // The same identifier under a non-global section after a global one: the file keeps
    // the first, so the global name stands.
    const auto names = result.namesByAddress();
    EXPECT_EQ(names.value(0x10), "Globaal");
    EXPECT_EQ(names.size(), 8);
    // Built by hand, because parse() drops the second entry for an identifier and would not
    // produce this pair. With both present the non-global name wins.
    DHDExport both;
    both.logics = {{7, "Globaal", "", true}, {7, "Lokaal", "", false}};
    EXPECT_EQ(both.namesByAddress().value(7), "Lokaal");
}

TEST(DHDExportLoad, DecodingAndFailures) {
    // Windows-1252: é, ë, € and a curly quote.
    const QByteArray windows("[GlobalLogics]\r\n1 = Caf\xE9 ; LF\r\n2 = Ru\xEBl \x80 \x93x\x94\r\n");
    // 0xE9 followed by a space is not valid UTF-8, which is what sends the whole text to the
    // Windows-1252 reading.
    const auto loaded = DHDExport::load(writeFile(QStringLiteral("win.dpx"), windows));
    ASSERT_TRUE(std::holds_alternative<DHDExport>(loaded));
    const DHDExport& read = std::get<DHDExport>(loaded);
    EXPECT_EQ(read.logics[0].name, QStringLiteral("Café"));
    EXPECT_EQ(read.logics[1].name, QStringLiteral("Ruël € “x”"));
    EXPECT_EQ(read.fileName, "win.dpx");
    // Byte 0x81 is not in Windows-1252 either: UTF-8 with replacement characters.
    const QByteArray neither("[GlobalLogics]\n1 = A\x81\xE9\n");
    EXPECT_EQ(DHDExport::decodeText(neither), QStringLiteral("[GlobalLogics]\n1 = A\uFFFD\uFFFD\n"));
    EXPECT_EQ(DHDExport::decodeText(QByteArray("1 = Caf\xC3\xA9")), QStringLiteral("1 = Café"));

    // Gives no value for a successful load, so a wrong outcome shows as a failed comparison
    // instead of an exception from std::get.
    const auto error = [](const std::variant<DHDExport, DHDExport::ImportError>& result) {
        return std::holds_alternative<DHDExport::ImportError>(result)
                   ? std::optional<DHDExport::ImportError>(std::get<DHDExport::ImportError>(result))
                   : std::nullopt;
    };
    EXPECT_EQ(error(DHDExport::load(QStringLiteral("/nonexistent/studio.dpx"))), DHDExport::ImportError::unreadable);
    EXPECT_EQ(error(DHDExport::load(vorn::test::TestEnvironment::home())), DHDExport::ImportError::unreadable);
    // A Channels heading with no channel under it does not count as content.
    EXPECT_EQ(error(DHDExport::load(writeFile(QStringLiteral("plain.txt"), "gewone tekst\n[Channels.A]\n"))),
              DHDExport::ImportError::empty);
    // Past 32 MiB the file is not read at all.
    const QString huge = writeFile(QStringLiteral("huge.dpx"), "[GlobalLogics]\n1 = a\n");
    // The text itself is valid, so the size, one byte past the limit, is the sole reason left to
    // refuse the file.
    ASSERT_TRUE(QFile::resize(huge, DHDExport::maxFileBytes + 1));
    EXPECT_EQ(error(DHDExport::load(huge)), DHDExport::ImportError::unreadable);
    EXPECT_EQ(DHDExport::description(DHDExport::ImportError::unreadable), "Het bestand kan niet worden gelezen.");
    EXPECT_EQ(DHDExport::description(DHDExport::ImportError::empty),
              "Geen logics of kanalen gevonden. Is dit een \"Ext. DHD AudioID/LogicID Export (*.dpx)\" uit DHD Toolbox?");
}

TEST(DHDExportJson, TheStoredFormKeepsEveryFieldAndThe32BitRange) {
    DHDExport made;
    made.fileName = QStringLiteral("studio.dpx");
    made.logics = {{0xFFFFFFFF, "Hoog", "LF", true}};
    made.mixers = {{QStringLiteral("A · B"), {{0xFFFFFFFF, "Kanaal", 0xFFFFFFFF, std::nullopt}}}};
    const QByteArray text = made.toJson().toJson(QJsonDocument::Compact);
    // QJsonObject writes its keys in sorted order, which makes the exact text predictable. The
    // channel's absent last value leaves no key at all, and 4294967295 must come out whole
    // although it does not fit a signed 32-bit int.
    EXPECT_EQ(text, "{\"fileName\":\"studio.dpx\",\"logics\":[{\"id\":4294967295,\"isGlobal\":true,\"name\":\"Hoog\","
                    "\"type\":\"LF\"}],\"mixers\":[{\"channels\":[{\"faderStart\":4294967295,\"name\":\"Kanaal\","
                    "\"number\":4294967295}],\"name\":\"A · B\"}]}");
    EXPECT_EQ(DHDExport::fromJson(QJsonDocument::fromJson(text)), made);
    // One bad value refuses the whole document: an identifier one past 32 bits, a negative one, a
    // number given as a string, a missing "mixers" key, or an array where an object belongs.
    for (const char* broken : {"{\"fileName\":\"a\",\"logics\":[{\"id\":4294967296,\"isGlobal\":true,\"name\":\"\",\"type\":\"\"}],\"mixers\":[]}",
                               "{\"fileName\":\"a\",\"logics\":[{\"id\":-1,\"isGlobal\":true,\"name\":\"\",\"type\":\"\"}],\"mixers\":[]}",
                               "{\"fileName\":\"a\",\"logics\":[],\"mixers\":[{\"name\":\"m\",\"channels\":[{\"number\":1,\"name\":\"n\",\"pfl\":\"1\"}]}]}",
                               "{\"fileName\":\"a\",\"logics\":[]}", "[]"})
        EXPECT_FALSE(DHDExport::fromJson(QJsonDocument::fromJson(broken))) << broken;
}

} // namespace
