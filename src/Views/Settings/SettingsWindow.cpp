#include "Views/Settings/SettingsWindow.h"

#include "Core/AppLanguage.h"
#include "Views/Kit/Theme.h"
#include "Views/Windows/AuxWindows.h"

#include <QScreen>
#include <QShortcut>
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
    // Escape closes it, whichever of its parts has the focus, as it closes the editors.
    auto* escape = new QShortcut(QKeySequence(Qt::Key_Escape), this);
    connect(escape, &QShortcut::activated, this, &QWidget::close);
    placeOnScreen();
}

// Centred in the room its screen leaves free, so its title bar never opens out of sight;
// placed by the program, a window manager keeps it there.
void SettingsWindow::placeOnScreen() {
    const QScreen* screen = AuxWindows::chooseScreen();
    if (!screen) return;
    const QRect room = screen->availableGeometry();
    QRect frame(QPoint(), size());
    frame.moveCenter(room.center());
    move(std::max(frame.left(), room.left()), std::max(frame.top(), room.top()));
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
