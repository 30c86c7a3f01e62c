#include "Views/Main/MainWindow.h"

#include "Core/AppLanguage.h"
#include "Views/Kit/Theme.h"

#include <QCloseEvent>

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
    content->setMinimumSize(content->minimumSize().expandedTo(minimumContentSize));
    body = content;
    setCentralWidget(content); // the previous content goes with it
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
