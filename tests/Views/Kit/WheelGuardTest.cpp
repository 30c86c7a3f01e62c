/*
 * Turns the wheel over each kind of input field inside a scrolling page, first without and then
 * with the keyboard focus, and checks which of the two reacts. Fields are built from a table of
 * factories, stacked in one column and then visited in order; their values are compared as text,
 * so one loop serves them all.
 */
#include "Views/Kit/WheelGuard.h"

#include "Views/Kit/ElidedComboBox.h"
#include "Views/Kit/LabelledStepper.h"
#include "Views/Kit/VerticalScrollArea.h"
#include "Views/WheelTurn.h"

#include <QComboBox>
#include <QDoubleSpinBox>
#include <QScrollBar>
#include <QSlider>
#include <QSpinBox>
#include <QTest>
#include <QTimeEdit>
#include <QVBoxLayout>
#include <functional>
#include <gtest/gtest.h>

using namespace vorn;
using namespace vorn::test;

namespace {

// A kind that matches none of these casts gives an empty string both before and after a turn, so
// the check that a focused field steps would fail; a new kind may need its own branch.
QString valueOf(QWidget* field) {
    if (auto* picker = qobject_cast<QComboBox*>(field)) return picker->currentText();
    if (auto* box = qobject_cast<QAbstractSpinBox*>(field)) return box->text();
    if (auto* slider = qobject_cast<QSlider*>(field)) return QString::number(slider->value());
    return {};
}

// Starts on the middle of three choices, so a step either way has somewhere to go.
QComboBox* withChoices(QComboBox* picker) {
    picker->addItems({"een", "twee", "drie"});
    picker->setCurrentIndex(1);
    return picker;
}

} // namespace

// Every kind of field a page is made of, guarded by the helper or by itself, in a column
// much taller than its scroll area.
TEST(WheelGuard, AFieldWithoutFocusLetsThePageScrollAndOneWithFocusSteps) {
    // The numeric fields start at 5 or 50 for the same reason: at their minimum a downward step
    // would leave the value unchanged.
    const std::vector<std::pair<const char*, std::function<QWidget*()>>> kinds{
        {"picker", [] { return withChoices(wheelGuarded(new QComboBox)); }},
        {"kit picker", [] { return withChoices(new ElidedComboBox); }},
        {"spin box", [] { auto* box = wheelGuarded(new QSpinBox); box->setValue(5); return box; }},
        {"decimal box", [] { auto* box = wheelGuarded(new QDoubleSpinBox); box->setValue(5); return box; }},
        {"time", [] { return wheelGuarded(new QTimeEdit(QTime(9, 30))); }},
        {"stepper", [] { auto* box = new LabelledStepper(0, 9, 1, [](int v) { return QString("%1 uur").arg(v); }); box->setValue(5); return box; }},
        {"slider", [] { auto* slider = wheelGuarded(new QSlider(Qt::Horizontal)); slider->setValue(50); return slider; }},
    };
    VerticalScrollArea area;
    area.resize(300, 200);
    auto* column = new QWidget;
    auto* rows = new QVBoxLayout(column);
    std::vector<QWidget*> fields;
    for (const auto& [name, make] : kinds) {
        // The gap is taller than the 200-point area, so two fields are never in view together; the
        // one after the loop leaves room to scroll past the last field.
        rows->addSpacing(300);
        fields.push_back(make());
        fields.back()->setObjectName(name);
        rows->addWidget(fields.back());
    }
    rows->addSpacing(300);
    area.setWidget(column);
    area.show();
    area.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&area));
    area.setFocus(); // not the first field, as the window gave it
    QScrollBar* bar = area.verticalScrollBar();

    for (QWidget* field : fields) {
        const std::string name = field->objectName().toStdString();
        area.ensureWidgetVisible(field, 0, 80);
        QCoreApplication::processEvents();
        const QString before = valueOf(field);
        // Read only after the field was brought into view, since that moves the bar too.
        const int scrolled = bar->value();
        turnWheelOver(*field, 1);
        EXPECT_GT(bar->value(), scrolled) << name << ": the page scrolls";
        EXPECT_EQ(valueOf(field), before) << name;
        EXPECT_FALSE(field->hasFocus()) << name << ": the wheel gives no focus";

        // The turn above scrolled the page, so the field is brought back before it is tried with
        // the focus.
        area.ensureWidgetVisible(field, 0, 80);
        field->setFocus(Qt::TabFocusReason);
        // A field may hand its focus to an inner widget, and then that proxy is the one reported
        // as focused.
        ASSERT_EQ(QApplication::focusWidget(), field->focusProxy() ? field->focusProxy() : field) << name;
        const int held = bar->value();
        turnWheelOver(*field, -1);
        EXPECT_NE(valueOf(field), before) << name << ": with the focus it steps";
        EXPECT_EQ(bar->value(), held) << name;
        area.setFocus();
    }
}
