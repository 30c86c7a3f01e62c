/*
 * Builds the small widgets that forms are put together from, each returned without a parent so
 * that the layout it is added to takes ownership. scrollingForm comes first and hands out the
 * layout that section boxes go into; each section in turn hands out the layout for its rows. The
 * remaining functions make or adjust single controls and keep no state between calls.
 */
#include "Views/Events/FormRows.h"

#include "Views/Kit/MenuText.h"
#include "Views/Kit/Theme.h"

#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScrollArea>
#include <QToolButton>
#include <QVBoxLayout>

namespace vorn::FormRows {

// The owner must not have a layout yet, because the outer one is installed on it here. The
// returned layout belongs to the inner form widget and so lives as long as the owner.
QVBoxLayout* scrollingForm(QWidget* owner) {
    auto* outer = new QVBoxLayout(owner);
    outer->setContentsMargins(0, 0, 0, 0);
    auto* scroll = new QScrollArea;
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    outer->addWidget(scroll);
    auto* form = new QWidget;
    scroll->setWidget(form);
    auto* sections = new QVBoxLayout(form);
    sections->setContentsMargins(12, 12, 12, 12);
    sections->setSpacing(12);
    return sections;
}

QGroupBox* section(const QString& header, QVBoxLayout** rows) {
    auto* box = new QGroupBox(header);
    *rows = new QVBoxLayout(box);
    (*rows)->setSpacing(6);
    return box;
}

QWidget* labelled(const QString& label, QWidget* control) {
    auto* row = new QWidget;
    auto* line = new QHBoxLayout(row);
    line->setContentsMargins(0, 0, 0, 0);
    auto* text = new QLabel(label);
    text->setTextFormat(Qt::PlainText);
    // The buddy ties the label to its control for assistive technology, and an ampersand in the
    // label becomes a shortcut to it.
    text->setBuddy(control);
    line->addWidget(text);
    line->addWidget(control, 1);
    return row;
}

QLabel* note(const QString& text) {
    auto* label = new QLabel(text);
    label->setTextFormat(Qt::PlainText);
    label->setWordWrap(true);
    QFont caption = label->font();
    // A 10 pt font becomes 8.5 pt and a 7 pt font stops at 6. A font sized in pixels reports -1
    // here, so the floor also keeps the size valid.
    caption.setPointSizeF(std::max(6.0, caption.pointSizeF() * 0.85));
    label->setFont(caption);
    setTextColor(label, grey(0.6));
    return label;
}

void show(QLineEdit* field, const QString& text) {
    if (field->text() != text) field->setText(text);
}

// Call this after the texts are set, since setText leaves the cursor at the end.
void fromStart(std::initializer_list<QLineEdit*> fields) {
    for (QLineEdit* field : fields) field->setCursorPosition(0);
}

QPushButton* smallButton(const QString& text) {
    auto* button = new QPushButton(menuText(text));
    QFont font = button->font();
    font.setPointSizeF(std::max(6.0, font.pointSizeF() * 0.85));
    button->setFont(font);
    return button;
}

QToolButton* dayToggle(const QString& name) {
    auto* button = new QToolButton;
    button->setText(menuText(name));
    button->setCheckable(true);
    button->setStyleSheet(QStringLiteral("QToolButton { padding: 2px 6px; border: 1px solid rgba(255,255,255,40); "
                                         "border-radius: 4px; } QToolButton:checked { background: %1; color: white; }")
                              .arg(Theme::accent().name()));
    return button;
}

void useTimeDigits(QWidget* widget) {
    QFont font = widget->font();
    font.setStyleHint(QFont::Monospace);
    font.setFamily(QStringLiteral("monospace"));
    widget->setFont(font);
}

} // namespace vorn::FormRows
