#pragma once

#include <QList>
#include <QPointer>
#include <QWidget>
#include <optional>

class QKeyEvent;

namespace vorn {

// Which open audio editor takes Ctrl+1 … Ctrl+6: the editor windows shown so far and the
// editor that had the focus last, for the whole run. Main thread only.
class EditorFocus {
public:
    static EditorFocus& shared();

    QWidget* lastEditor() const { return last.data(); }
    void setLastEditor(QWidget* editor) { last = editor; }
    void addEditorWindow(QWidget* window);
    QList<QWidget*> editorWindows() const;

    // The digit 1…9 on the key: by physical key (XKB key codes of the main row and the
    // keypad) where the event has one, else by Qt's key code.
    static std::optional<int> digit(quint32 scanCode, int key);
    static std::optional<int> digit(const QKeyEvent& event);

    // Whether the editor with window `own` takes a key that belongs to `eventWindow` (none:
    // no window): an editor's own keys, and those of no editor window when it is the last
    // editor; exactly Ctrl of the four modifiers and a digit 1…6.
    static bool takes(const QWidget* eventWindow, const QWidget* own, bool ownVisible,
                      const QList<QWidget*>& editorWindows, bool isLastEditor, Qt::KeyboardModifiers modifiers,
                      std::optional<int> digit);

private:
    EditorFocus() = default;
    QPointer<QWidget> last;
    QList<QPointer<QWidget>> windows;
};

} // namespace vorn
