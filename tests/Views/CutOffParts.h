#pragma once

// What a window shown at some size cuts off: parts that stick out of the part they lie
// in, buttons, labels and steppers narrower than their text, wrapped text without the
// height it needs, and sideways scroll bars. Labels made to end in an ellipsis are left
// alone: that is how they fit.
#include <QAbstractButton>
#include <QAbstractScrollArea>
#include <QAbstractSpinBox>
#include <QComboBox>
#include <QCoreApplication>
#include <QLabel>
#include <QScrollBar>
#include <QStyle>
#include <QStyleOptionComboBox>
#include <QTest>
#include <QString>
#include <QStringList>
#include <QWidget>
#include <QtGlobal>

namespace vorn::test {

inline QString describe(const QWidget* widget) {
    QString text;
    if (const auto* button = qobject_cast<const QAbstractButton*>(widget)) text = button->text();
    else if (const auto* label = qobject_cast<const QLabel*>(widget)) text = label->text();
    else if (const auto* menu = qobject_cast<const QComboBox*>(widget)) text = menu->currentText();
    const QString name = widget->objectName().isEmpty() ? QString() : QLatin1Char('#') + widget->objectName();
    return QString::fromLatin1(widget->metaObject()->className()) + name +
           (text.isEmpty() ? QString() : QStringLiteral(" \"") + text.left(40) + QLatin1Char('"'));
}

// The room a pop-up menu's style gives its chosen text.
inline int textRoom(const QComboBox& menu) {
    QStyleOptionComboBox option;
    option.initFrom(&menu);
    option.editable = menu.isEditable();
    option.frame = menu.hasFrame();
    option.currentText = menu.currentText();
    option.currentIcon = menu.itemIcon(menu.currentIndex());
    option.iconSize = menu.iconSize();
    const QRect field = menu.style()->subControlRect(QStyle::CC_ComboBox, &option, QStyle::SC_ComboBoxEditField, &menu);
    return field.width() - 2 - (option.currentIcon.isNull() ? 0 : option.iconSize.width() + 4);
}

// True for parts that draw their text elided on purpose when they are narrow.
inline bool elidesItself(const QWidget* widget) {
    for (const char* eliding : {"vorn::ElidedLabel", "vorn::OneLineLabel", "vorn::ElidedComboBox", "vorn::ElidedToolButton"})
        if (widget->inherits(eliding)) return true;
    return false;
}

inline bool isScrolledContent(const QWidget* widget) {
    const QWidget* parent = widget->parentWidget();
    return parent && qobject_cast<const QAbstractScrollArea*>(parent->parentWidget()) &&
           static_cast<const QAbstractScrollArea*>(parent->parentWidget())->viewport() == parent;
}

inline QStringList cutOffParts(const QWidget& root) {
    QStringList found;
    const auto report = [&](const QWidget* widget, const QString& what) {
        found << describe(widget) + QStringLiteral(": ") + what;
    };
    for (const QWidget* widget : root.findChildren<QWidget*>()) {
        if (!widget->isVisible() || widget->isWindow()) continue;
        const QWidget* parent = widget->parentWidget();
        const QRect inside = parent->rect();
        const QRect frame = widget->geometry();
        // Content in a scrolling area may run below its bottom, never past its sides.
        const bool scrolled = isScrolledContent(widget);
        if (frame.left() < inside.left() || frame.right() > inside.right() ||
            (!scrolled && (frame.top() < inside.top() || frame.bottom() > inside.bottom())))
            report(widget, QStringLiteral("lies at %1,%2 %3×%4 outside %5×%6 of %7")
                               .arg(frame.x()).arg(frame.y()).arg(frame.width()).arg(frame.height())
                               .arg(inside.width()).arg(inside.height()).arg(describe(parent)));
        if (const auto* area = qobject_cast<const QAbstractScrollArea*>(widget);
            area && area->horizontalScrollBar()->isVisible())
            report(widget, QStringLiteral("scrolls sideways"));
        if (elidesItself(widget)) continue;
        int needed = 0;
        if (const auto* button = qobject_cast<const QAbstractButton*>(widget); button && !button->text().isEmpty())
            needed = button->sizeHint().width();
        else if (const auto* menu = qobject_cast<const QComboBox*>(widget); menu && !menu->isEditable()) {
            const int text = menu->fontMetrics().horizontalAdvance(menu->currentText());
            if (text > textRoom(*menu))
                report(widget, QStringLiteral("shows %1 of %2 of its text").arg(textRoom(*menu)).arg(text));
        } else if (qobject_cast<const QAbstractSpinBox*>(widget))
            needed = widget->sizeHint().width();
        else if (const auto* label = qobject_cast<const QLabel*>(widget); label && !label->text().isEmpty()) {
            if (label->wordWrap()) {
                if (label->heightForWidth(label->width()) > label->height())
                    report(widget, QStringLiteral("needs %1 high, has %2")
                                       .arg(label->heightForWidth(label->width())).arg(label->height()));
            } else {
                needed = label->sizeHint().width();
            }
        }
        if (widget->width() < needed)
            report(widget, QStringLiteral("needs %1 wide, has %2").arg(needed).arg(widget->width()));
    }
    return found;
}

// Sizes the window to the asked size, or its least size where that is more, once every
// part's need has reached the window: a need travels up one posted event at a time.
inline bool sizeSettled(QWidget& window, QSize asked) {
    return QTest::qWaitFor(
        [&] {
            const QSize least = window.minimumSize();
            const QSize wanted = asked.expandedTo(least);
            if (window.size() != wanted) window.resize(wanted);
            QCoreApplication::processEvents();
            return window.minimumSize() == least && window.size() == wanted;
        },
        5000);
}

// 70 characters: the longest names presenters give clocks, events and songs.
inline const QString longName =
    QStringLiteral("Zaterdagavond met de allerlangste namen die een programma kan krijgen.");

// With VORN_TEST_SCREENSHOTS set, the window as drawn goes to NAME.png in that folder.
inline void shoot(QWidget& window, const QString& name) {
    if (const QString folder = qEnvironmentVariable("VORN_TEST_SCREENSHOTS"); !folder.isEmpty())
        window.grab().save(folder + QLatin1Char('/') + name + QStringLiteral(".png"));
}

} // namespace vorn::test
