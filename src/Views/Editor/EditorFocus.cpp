/*
 * Settles which of several open editors answers a Ctrl+digit press. A key event is first reduced
 * to a digit, then weighed against the window it came from, the editor's own window, the known
 * editor windows and the held modifiers. Those decisions are static and work from their arguments
 * alone; the shared object only remembers windows, through pointers that turn null when a window
 * is destroyed.
 */
#include "Views/Editor/EditorFocus.h"

#include <QKeyEvent>
#include <array>

namespace vorn {

EditorFocus& EditorFocus::shared() {
    static EditorFocus* instance = new EditorFocus(); // lives for the whole run
    return *instance;
}

void EditorFocus::addEditorWindow(QWidget* window) {
    if (!window) return;
    windows.removeIf([](const QPointer<QWidget>& held) { return held.isNull(); });
    for (const QPointer<QWidget>& held : std::as_const(windows))
        if (held == window) return;
    windows.append(window);
}

QList<QWidget*> EditorFocus::editorWindows() const {
    QList<QWidget*> alive;
    for (const QPointer<QWidget>& held : windows)
        if (held) alive.append(held.data());
    return alive;
}

std::optional<int> EditorFocus::digit(quint32 scanCode, int key) {
    // XKB key codes (X11 and Wayland alike): 10…18 for 1…9 on the main row; the keypad's
    // 1…9 sit in three rows of three from the bottom.
    static constexpr std::array<quint32, 9> keypad{87, 88, 89, 83, 84, 85, 79, 80, 81};
    // Scan code 87 is at index 0 and gives 1, 83 at index 3 gives 4. A non-zero code outside both
    // ranges gives nothing, without a look at the Qt key.
    if (scanCode != 0) {
        if (scanCode >= 10 && scanCode <= 18) return int(scanCode - 9);
        for (size_t i = 0; i < keypad.size(); ++i)
            if (keypad[i] == scanCode) return int(i + 1);
        return std::nullopt;
    }
    if (key >= Qt::Key_1 && key <= Qt::Key_9) return key - Qt::Key_0;
    return std::nullopt;
}

std::optional<int> EditorFocus::digit(const QKeyEvent& event) { return digit(event.nativeScanCode(), event.key()); }

bool EditorFocus::takes(const QWidget* eventWindow, const QWidget* own, bool ownVisible,
                        const QList<QWidget*>& editorWindows, bool isLastEditor, Qt::KeyboardModifiers modifiers,
                        std::optional<int> digit) {
    if (!own || !ownVisible) return false;
    const bool isOwn = eventWindow && eventWindow == own;
    // Another editor's window keeps its own keys, even when this editor had the focus last.
    if (!isOwn && eventWindow && editorWindows.contains(const_cast<QWidget*>(eventWindow))) return false;
    if (!isOwn && !isLastEditor) return false;
    const Qt::KeyboardModifiers held =
        modifiers & (Qt::ShiftModifier | Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier);
    if (held != Qt::ControlModifier) return false;
    return digit && *digit >= 1 && *digit <= 6;
}

} // namespace vorn
