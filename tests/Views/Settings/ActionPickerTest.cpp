/*
 * Compares the picker entry by entry with the full action list, then checks which codes it accepts
 * and that setting a code from the program announces nothing.
 */
#include "Views/Settings/ActionPicker.h"

#include "Core/AppLanguage.h"
#include "Playout/Actions/SurfaceAction.h"

#include <QSignalSpy>
#include <gtest/gtest.h>

using namespace vorn;

TEST(ActionPickerTest, OffersEveryActionInOrderAndStoresCodes) {
    AppLanguage::shared().set("nl");
    ActionPicker picker;
    const QList<SurfaceAction>& all = SurfaceAction::all();
    ASSERT_EQ(picker.count(), all.size());
    for (int i = 0; i < picker.count(); ++i) {
        EXPECT_EQ(picker.itemText(i), all[i].label()) << i;
        EXPECT_EQ(picker.itemData(i).toString(), all[i].code()) << i;
    }
    EXPECT_EQ(picker.itemText(0), "—");
    EXPECT_EQ(picker.code(), "");

    struct Case {
        QString stored, shown;
    };
    // " j3 " reads back as "J3", so blanks and case do not matter; an unknown code reads back as
    // the empty one.
    for (const Case& c : QList<Case>{{"PLAYA", "PLAYA"}, {" j3 ", "J3"}, {"NOSUCH", ""}, {"", ""}}) {
        picker.setCode(c.stored);
        EXPECT_EQ(picker.code(), c.shown) << c.stored.toStdString();
    }

    QSignalSpy chosen(&picker, &ActionPicker::codeChosen);
    picker.setCode("STOPB");
    EXPECT_EQ(chosen.count(), 0) << "only the user chooses";
    // Qt emits activated only for a user's choice, so the test emits it itself.
    emit picker.activated(picker.findData("NEXT"));
    ASSERT_EQ(chosen.count(), 1);
    EXPECT_EQ(chosen[0][0].toString(), "NEXT");
}
