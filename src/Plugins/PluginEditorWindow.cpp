/*
 * Holds a plug-in's editor in a tool window limited to the screen's available room. Content is set
 * before present, which centres the window by the size it has then; resizes and the closing are
 * passed to the delegate, if one is set.
 */
#include "Plugins/PluginEditorWindow.h"

#include <QCloseEvent>
#include <QGuiApplication>
#include <QScreen>
#include <QVBoxLayout>
#include <algorithm>

namespace vorn {

PluginEditorWindow::PluginEditorWindow(QWidget* mainWindow, const QString& title)
    : QWidget(mainWindow, Qt::Tool | Qt::WindowTitleHint | Qt::WindowCloseButtonHint | Qt::WindowMinimizeButtonHint) {
    setAttribute(Qt::WA_DeleteOnClose);
    setWindowTitle(title);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
}

QRect PluginEditorWindow::room() const {
    const QScreen* screen = parentWidget() ? parentWidget()->screen() : QGuiApplication::primaryScreen();
    return screen ? screen->availableGeometry() : QRect(0, 0, 1280, 800);
}

QSize PluginEditorWindow::fitted(QSize size, const QSize& room) {
    // std::clamp needs an upper bound no lower than its lower one, even for an empty room. In a
    // room of 1920 × 1040, 3000 × 0 becomes 1920 × 1.
    return {std::clamp(size.width(), 1, std::max(1, room.width())), std::clamp(size.height(), 1, std::max(1, room.height()))};
}

void PluginEditorWindow::setContent(QWidget* content, QSize size, bool resizable) {
    editor = content;
    layout()->addWidget(content);
    const QSize fits = fitted(size, room().size());
    // A window never grows beyond its screen, so an editor that keeps asking for more stops there.
    setMaximumSize(room().size());
    // setFixedSize replaces the maximum set above, so it has to come after it.
    if (resizable) resize(fits);
    else setFixedSize(fits);
}

void PluginEditorWindow::present() {
    const QRect area = room();
    move(area.center() - QPoint(width() / 2, height() / 2));
    show();
    raise();
    activateWindow();
}

void PluginEditorWindow::closeEvent(QCloseEvent* event) {
    // closed must not delete the window itself, as the code after it still uses the members;
    // WA_DeleteOnClose does that later.
    if (windowDelegate && windowDelegate->closed) windowDelegate->closed();
    windowDelegate = nullptr;
    event->accept();
}

void PluginEditorWindow::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    if (windowDelegate && windowDelegate->resized && editor) windowDelegate->resized(QSizeF(editor->size()));
}

} // namespace vorn
