// The bus identities are stored (routes, PFL targets, effect chains) and read by other
// programs: every raw value, name and label is checked whole, in the listed order.
#include "Audio/Buses/BusID.h"
#include "Audio/Buses/PFLTarget.h"

#include "Core/AppLanguage.h"

#include <gtest/gtest.h>

using namespace vorn;

TEST(BusIDTable, EveryRawValueDisplayNameAndOrder) {
    struct Row {
        BusID bus;
        const char* raw;
        const char* dutch;
        const char* english;
    };
    // The rows stand in the order allBusIDs() must give, since the loop below compares by
    // position.
    const Row table[] = {
        {BusID::playerA, "playerA", "Player A", "Player A"},
        {BusID::playerB, "playerB", "Player B", "Player B"},
        {BusID::cart1, "cart1", "Cart 1", "Cart 1"},
        {BusID::cart2, "cart2", "Cart 2", "Cart 2"},
        {BusID::cart3, "cart3", "Cart 3", "Cart 3"},
        {BusID::cart4, "cart4", "Cart 4", "Cart 4"},
        {BusID::jingles, "jingles", "Jingles", "Jingles"},
        {BusID::preview, "preview", "PFL / preview (editor)", "PFL / preview (editor)"},
    };
    // Must be an ASSERT: the loop indexes allBusIDs() by table row, so a shorter list would be
    // read past its end. A bus added to the list without a row here fails as well.
    ASSERT_EQ(allBusIDs().size(), qsizetype(std::size(table)));
    AppLanguage::shared().set("nl");
    for (size_t i = 0; i < std::size(table); ++i) {
        const Row& row = table[i];
        EXPECT_EQ(allBusIDs()[qsizetype(i)], row.bus) << row.raw;
        EXPECT_EQ(toString(row.bus), QString::fromLatin1(row.raw));
        // The result is an optional; an empty one compares unequal to the bus, so a failed lookup
        // is reported without being dereferenced.
        EXPECT_EQ(busIDFromString(QString::fromLatin1(row.raw)), row.bus);
        // Raw values match by exact case: "PLAYERA" is no bus.
        EXPECT_FALSE(busIDFromString(QString::fromLatin1(row.raw).toUpper())) << row.raw;
        EXPECT_EQ(displayName(row.bus), QString::fromUtf8(row.dutch));
    }
    AppLanguage::shared().set("en");
    for (const Row& row : table) EXPECT_EQ(displayName(row.bus), QString::fromUtf8(row.english)) << row.raw;
    AppLanguage::shared().set("nl");
    // Near misses: a name without its letter, a number past cart4, a capital and a leading space.
    // Nothing is trimmed, completed or folded to another case.
    for (const char* unknown : {"", "player", "cart5", "Preview", " playerA"})
        EXPECT_FALSE(busIDFromString(QString::fromLatin1(unknown))) << unknown;
}

TEST(BusIDTable, EveryPFLTargetRawValueAndLabel) {
    struct Row {
        PFLTarget target;
        const char* raw;
        const char* dutch;
        const char* english;
    };
    const Row table[] = {
        {PFLTarget::pflOutput, "pflOutput", "PFL-uitgang", "PFL output"},
        {PFLTarget::playerOutput, "playerOutput", "Eigen uitgang", "Own output"},
    };
    // As with the buses, the equal count is what makes indexing by row valid below.
    ASSERT_EQ(allPFLTargets().size(), qsizetype(std::size(table)));
    AppLanguage::shared().set("nl");
    for (size_t i = 0; i < std::size(table); ++i) {
        const Row& row = table[i];
        EXPECT_EQ(allPFLTargets()[qsizetype(i)], row.target) << row.raw;
        EXPECT_EQ(toString(row.target), QString::fromLatin1(row.raw));
        EXPECT_EQ(pflTargetFromString(QString::fromLatin1(row.raw)), row.target);
        EXPECT_EQ(label(row.target), QString::fromUtf8(row.dutch));
    }
    AppLanguage::shared().set("en");
    // Both labels differ between the languages, unlike the bus names above, so this pass fails if
    // label() does not follow the switch.
    for (const Row& row : table) EXPECT_EQ(label(row.target), QString::fromUtf8(row.english)) << row.raw;
    // The language is shared with the other tests in the process, so it goes back to Dutch.
    AppLanguage::shared().set("nl");
}
