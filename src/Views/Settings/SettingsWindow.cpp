#include "Views/Settings/SettingsWindow.h"

#include "Core/AppLanguage.h"
#include "Views/Kit/Theme.h"

#include <QTabWidget>
#include <QVBoxLayout>

namespace vorn {

SettingsWindow::SettingsWindow(SettingsView::Services services, QWidget* parent)
    : QWidget(parent, Qt::Window), services(services) {
    setObjectName(QStringLiteral("settings"));
    setAttribute(Qt::WA_DeleteOnClose);
    Theme::applyDarkScheme(this);
    setFixedSize(SettingsView::width, SettingsView::height);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    rebuild();
    connect(&AppLanguage::shared(), &AppLanguage::didChange, this, &SettingsWindow::rebuild);
}

void SettingsWindow::rebuild() {
    setWindowTitle(L("Instellingen"));
    int tab = 0;
    if (view) {
        tab = view->tabs()->currentIndex();
        // The change may come from a control of the old content, still in its own signal:
        // it leaves the window now and goes once that signal has returned.
        view->hide();
        view->setParent(nullptr);
        view->deleteLater();
    }
    view = new SettingsView(services);
    layout()->addWidget(view);
    view->tabs()->setCurrentIndex(tab);
}

} // namespace vorn
