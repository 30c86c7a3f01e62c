#pragma once

#include <QString>
#include <QWidget>
#include <functional>
#include <optional>

class QLabel;
class QLineEdit;

namespace vorn {

// A masked field for a secret kept in the keyring, with a line under it in the warn colour
// when the keyring cannot be used. The secret is read once, when the field is made; a
// keyring that could not be read leaves the field empty and writes nothing until the user
// types, so the stored secret survives. Every edit is written at once; a write that fails
// is said, never silent.
class SecretField : public QWidget {
    Q_OBJECT
public:
    struct Store {
        std::function<std::optional<QString>()> read; // nothing: the keyring could not be read
        std::function<bool(const QString&)> write;    // false: not written
        QString unreadable;                           // the line for a keyring that cannot be read
        bool showStoredAfterFailure = false;          // a failed write brings back what is in force
    };
    // A password of the program's keyring items under that account.
    static Store keychain(const QString& account);

    SecretField(Store store, const QString& placeholder, QWidget* parent = nullptr);

    QLineEdit* field() const { return edit; }
    QLabel* problem() const { return line; }

private:
    void edited(const QString& text);

    Store store;
    QLineEdit* edit;
    QLabel* line;
};

} // namespace vorn
