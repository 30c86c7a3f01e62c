/*
 * Shows a secret in a masked field and passes each edit to a pair of read and write functions,
 * with a line below for failures. The constructor reads once and fills the field; from then on
 * edited() writes on every keystroke and shows or hides the line by the result.
 */
#include "Views/Settings/SecretField.h"

#include "Core/AppLanguage.h"
#include "Core/Keychain.h"
#include "Views/Kit/Theme.h"
#include "Views/Settings/SettingsForm.h"

#include <QLabel>
#include <QLineEdit>
#include <QVBoxLayout>

namespace vorn {

SecretField::Store SecretField::keychain(const QString& account) {
    return {[account]() -> std::optional<QString> {
                const Keychain::Stored stored = Keychain::read(account);
                // A failed read and an absent password must stay apart: the first gives nullopt
                // and shows the warning, the second gives an empty field without one.
                if (stored.failed) return std::nullopt;
                return stored.password.value_or(QString());
            },
            [account](const QString& text) { return Keychain::write(text, account); },
            L("De sleutelbos is niet te lezen: het bewaarde wachtwoord blijft staan tot je een nieuw typt."), false};
}

SecretField::SecretField(Store given, const QString& placeholder, QWidget* parent)
    : QWidget(parent), store(std::move(given)) {
    auto* rows = new QVBoxLayout(this);
    rows->setContentsMargins(0, 0, 0, 0);
    rows->setSpacing(2);
    edit = new QLineEdit;
    edit->setEchoMode(QLineEdit::Password);
    edit->setPlaceholderText(placeholder);
    line = SettingsForm::help(QString());
    line->setObjectName(QStringLiteral("secretProblem"));
    setTextColor(line, Theme::warn());
    rows->addWidget(edit);
    rows->addWidget(line);
    const std::optional<QString> stored = store.read();
    edit->setText(stored.value_or(QString()));
    line->setText(stored ? QString() : store.unreadable);
    line->setVisible(!stored);
    // textEdited is not sent by setText(), so neither the first fill nor the restore in edited()
    // writes back.
    connect(edit, &QLineEdit::textEdited, this, &SecretField::edited);
}

void SecretField::edited(const QString& text) {
    if (store.write(text)) {
        line->hide();
        return;
    }
    line->setText(L("Niet bewaard: de sleutelbos is niet te schrijven."));
    line->show();
    if (store.showStoredAfterFailure) edit->setText(store.read().value_or(QString()));
}

} // namespace vorn
