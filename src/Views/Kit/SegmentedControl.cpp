/*
 * Builds one tool button per segment in an exclusive button group, with the segment's index as its
 * group id. Clicks go out through the group's idClicked signal, and choosing by code checks a
 * button, which does not raise that signal. A new list of segments replaces all buttons, restyles
 * them by position and then puts the choice back.
 */
#include "Views/Kit/SegmentedControl.h"

#include "Views/Kit/MenuText.h"
#include "Views/Kit/SymbolIcon.h"
#include "Views/Kit/Theme.h"

#include <QButtonGroup>
#include <QHBoxLayout>
#include <QToolButton>

namespace vorn {

namespace {

// The segments touch: one rim around all of them, rounded only at the two ends.
QString segmentSheet(bool first, bool last) {
    // A lone segment is both first and last and gets four round corners; each one after the first
    // has no left border, so neighbours share a line.
    const QString left = first ? QStringLiteral("5px") : QStringLiteral("0px");
    const QString right = last ? QStringLiteral("5px") : QStringLiteral("0px");
    return QStringLiteral("QToolButton { border: 1px solid rgba(255,255,255,40); %1 padding: 2px 8px; "
                          "border-top-left-radius: %2; border-bottom-left-radius: %2; "
                          "border-top-right-radius: %3; border-bottom-right-radius: %3; "
                          "background: rgba(255,255,255,14); color: %4; }"
                          "QToolButton:checked { background: rgba(255,255,255,56); color: white; }"
                          "QToolButton:disabled { color: rgba(255,255,255,70); }")
        .arg(first ? QString() : QStringLiteral("border-left: none;"), left, right, grey(0.85).name());
}

} // namespace

SegmentedControl::SegmentedControl(QWidget* parent)
    : QWidget(parent), row(new QHBoxLayout(this)), group(new QButtonGroup(this)) {
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(0);
    group->setExclusive(true);
    connect(group, &QButtonGroup::idClicked, this, &SegmentedControl::chosenByUser);
    setSizePolicy(QSizePolicy::Maximum, QSizePolicy::Fixed);
}

void SegmentedControl::setSegments(const QList<Segment>& segments) {
    if (segments == shown) return;
    // Read before the buttons go, as the checked button holds the choice; -1 if none is checked.
    const int was = chosen();
    // buttons() returns a list of its own, so taking buttons out of the group does not disturb the
    // loop.
    for (QAbstractButton* button : group->buttons()) {
        group->removeButton(button);
        delete button;
    }
    shown = segments;
    for (int i = 0; i < int(shown.size()); ++i) {
        auto* button = new QToolButton;
        button->setCheckable(true);
        button->setText(menuText(shown[i].label));
        button->setAccessibleName(shown[i].label);
        if (!shown[i].symbol.isEmpty()) {
            button->setIcon(SymbolIcon::icon(shown[i].symbol, grey(0.85)));
            button->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
        }
        button->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
        group->addButton(button, i);
        row->addWidget(button);
    }
    restyle();
    // An index past the new end finds no button and leaves nothing chosen: choice 3 does not
    // survive a cut to 2 segments.
    setChosen(was);
}

void SegmentedControl::restyle() {
    const QList<QAbstractButton*> buttons = group->buttons();
    for (int i = 0; i < int(buttons.size()); ++i)
        buttons[i]->setStyleSheet(segmentSheet(i == 0, i == int(buttons.size()) - 1));
}

void SegmentedControl::setChosen(int index) {
    if (QAbstractButton* button = group->button(index)) button->setChecked(true);
}

int SegmentedControl::chosen() const { return group->checkedId(); }

QAbstractButton* SegmentedControl::segment(int index) const { return group->button(index); }

} // namespace vorn
