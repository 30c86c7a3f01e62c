#include "Views/Main/MainWindow.h"

#include "Core/AppLanguage.h"
#include "Views/Kit/Theme.h"

#include <QCloseEvent>
#include <QEvent>

namespace vorn {

MainWindow::MainWindow(Station& station) : hub(station) {
    // AuxWindows finds the main window by this name to open panels on its screen.
    setObjectName(QStringLiteral("main"));
    Theme::applyDarkScheme(this);
    resize(defaultSize);
    setContent(nullptr);
    connect(&AppLanguage::shared(), &AppLanguage::didChange, this, &MainWindow::retitle);
    retitle();
}

void MainWindow::setContent(QWidget* content) {
    if (!content) {
        content = new QWidget;
        content->setObjectName(QStringLiteral("mainContent"));
    }
    body = content;
    followLeastSize();
    content->installEventFilter(this);
    setCentralWidget(content); // the previous content goes with it
}

// The least size is what the content's layout needs (its texts in the language in force),
// never below the fixed least size: a window at its least size cuts nothing off.
void MainWindow::followLeastSize() {
    const QSize needed = body->minimumSizeHint().expandedTo(minimumContentSize);
    if (body->minimumSize() != needed) body->setMinimumSize(needed);
}

bool MainWindow::eventFilter(QObject* watched, QEvent* event) {
    if (watched == body && event->type() == QEvent::LayoutRequest) followLeastSize();
    return QMainWindow::eventFilter(watched, event);
}

void MainWindow::retitle() { setWindowTitle(L("Vorn Playout")); }

void MainWindow::closeEvent(QCloseEvent* event) {
    if (closeRequested && !closeRequested()) {
        event->ignore();
        return;
    }
    event->accept();
}

} // namespace vorn
