/*
 * Asks the user for a line of text or a confirmation in a modal dialog. Both questions build their
 * dialog on the stack, let frame() add the title and message and make the buttons, and then block
 * in exec() until the dialog is accepted or rejected.
 */
#include "Core/Dialogs.h"

#include "Core/AppLanguage.h"

#include <QDialog>
#include <QDialogButtonBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace vorn::Dialogs {

namespace {

// Builds the shared frame of both questions: bold title, optional message, the two buttons.
QDialogButtonBox* frame(QDialog& dialog, QVBoxLayout* layout, const QString& title,
                        const std::optional<QString>& message, const QString& button) {
    dialog.setWindowTitle(title);
    auto* heading = new QLabel(title);
    // Plain text keeps a title or message that contains markup, such as a file name with angle
    // brackets, from being shown as rich text.
    heading->setTextFormat(Qt::PlainText);
    QFont bold = heading->font();
    bold.setBold(true);
    heading->setFont(bold);
    layout->addWidget(heading);
    if (message) {
        auto* informative = new QLabel(*message);
        informative->setTextFormat(Qt::PlainText);
        informative->setWordWrap(true);
        layout->addWidget(informative);
    }
    // Made without a parent and not yet in the layout: the caller adds it, after its own fields,
    // and the dialog then owns it.
    auto* buttons = new QDialogButtonBox;
    QPushButton* confirmButton = buttons->addButton(button, QDialogButtonBox::AcceptRole);
    buttons->addButton(L("Annuleren"), QDialogButtonBox::RejectRole);
    // Enter confirms, also while the text field has the focus.
    confirmButton->setDefault(true);
    QObject::connect(buttons, &QDialogButtonBox::accepted, &dialog, &QDialog::accept);
    QObject::connect(buttons, &QDialogButtonBox::rejected, &dialog, &QDialog::reject);
    return buttons;
}

} // namespace

std::optional<QString> askText(QWidget* over, const QString& title, const std::optional<QString>& message,
                               const QString& value, const QString& button) {
    // Parented to the top-level window rather than the widget itself; a null parent is valid and
    // gives a separate window.
    QDialog dialog(over ? over->window() : nullptr);
    auto* layout = new QVBoxLayout(&dialog);
    QDialogButtonBox* buttons = frame(dialog, layout, title, message, button);
    auto* field = new QLineEdit(value);
    field->setObjectName(QStringLiteral("askTextField"));
    field->setFixedSize(260, 24);
    layout->addWidget(field);
    layout->addWidget(buttons);
    field->setFocus();
    // Cancelling gives nullopt, while confirming an empty field gives an empty string, so callers
    // can tell the two apart.
    if (dialog.exec() != QDialog::Accepted) return std::nullopt;
    QString text = field->text();
    // Only spaces and tabs count as blank; other white space in the text is kept.
    const auto isBlank = [](QChar c) { return c == QLatin1Char(' ') || c == QLatin1Char('\t'); };
    qsizetype start = 0, end = text.size();
    while (start < end && isBlank(text[start])) ++start;
    while (end > start && isBlank(text[end - 1])) --end;
    // With text of blanks only, start reaches end and the result is empty.
    return text.mid(start, end - start);
}

bool confirm(QWidget* over, const QString& title, const std::optional<QString>& message,
             const QString& button) {
    QDialog dialog(over ? over->window() : nullptr);
    auto* layout = new QVBoxLayout(&dialog);
    layout->addWidget(frame(dialog, layout, title, message, button));
    return dialog.exec() == QDialog::Accepted;
}

} // namespace vorn::Dialogs
