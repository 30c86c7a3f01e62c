#pragma once

#include <QPointer>
#include <QSize>
#include <QSizeF>
#include <QString>
#include <QWidget>
#include <functional>

namespace vorn {

// What an editor window tells its manager: that the user is closing it, and the new
// size of its content after a resize. The manager keeps it while the window is open.
struct EditorWindowDelegate {
    std::function<void()> closed;
    std::function<void(QSizeF)> resized;
};

// A plug-in's editor in a small window of its own that floats above the main window
// (a tool window of it), opens centred on its screen at the editor's size (at most the
// screen's room) and keeps no saved frame. It goes away once closed.
class PluginEditorWindow : public QWidget {
    Q_OBJECT
public:
    PluginEditorWindow(QWidget* mainWindow, const QString& title);

    // The editor fills the window; a window whose editor cannot resize has a fixed size.
    void setContent(QWidget* content, QSize size, bool resizable);
    void present();
    void setDelegate(EditorWindowDelegate* delegate) { windowDelegate = delegate; }
    QWidget* content() const { return editor; }

    // Where a window of that size fits: at most the available room of the screen.
    static QSize fitted(QSize size, const QSize& room);

protected:
    void closeEvent(QCloseEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    QRect room() const;

    QPointer<QWidget> editor;
    EditorWindowDelegate* windowDelegate = nullptr;
};

} // namespace vorn
