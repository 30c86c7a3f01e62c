#pragma once

#include <QString>
#include <optional>

namespace vorn {

// Passwords in the user's keyring (Secret Service): one item per account, all under
// the program's service name. Callable from any thread.
class Keychain {
public:
    // The stored password, or nothing (never written, removed, or no keyring reachable).
    static std::optional<QString> read(const QString& account);
    // Replaces the password in place; the empty text removes the item. False when the
    // keyring could not be written: then the previous password is still stored.
    static bool write(const QString& password, const QString& account);
};

} // namespace vorn
