#pragma once

#include <QString>
#include <optional>

namespace vorn {

class ChangeNotifier;

// Passwords in the user's keyring (Secret Service): one item per account, all under
// the program's service name, or an item named by a service alone. Callable from any
// thread.
class Keychain {
public:
    // What a read found. A keyring that could not be asked (no Secret Service, its
    // collection locked, the item unreadable) is a failure, never "nothing stored".
    struct Stored {
        std::optional<QString> password; // nothing: none stored (never written, or removed)
        bool failed = false;
    };
    // Which item: an account under the program's service, or a service of its own
    // without an account.
    struct Item {
        QString service;
        std::optional<QString> account;
        static Item ofAccount(const QString& account);
        static Item ofService(const QString& service) { return {service, std::nullopt}; }
    };
    static Stored read(const Item& item);
    static Stored read(const QString& account) { return read(Item::ofAccount(account)); }
    // Replaces the password in place; the empty text removes the item. False when the
    // keyring could not be written: then the previous password is still stored.
    static bool write(const QString& password, const Item& item);
    static bool write(const QString& password, const QString& account) {
        return write(password, Item::ofAccount(account));
    }

    // Signals each time the Secret Service (again) takes its name on the session bus.
    // First called on the main thread.
    static ChangeNotifier& serviceAppeared();
};

} // namespace vorn
