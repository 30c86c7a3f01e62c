#pragma once

#include "Views/Settings/SettingsView.h"

#include <QPointer>
#include <QWidget>

namespace vorn {

// The one settings window: top-level, fixed at the content's size, titled "Instellingen".
// A change of the interface language replaces its content by a new one, so every text is
// looked up again and the pages' own state starts afresh; the open tab stays. It opens
// centred on its screen and closes with Escape.
class SettingsWindow : public QWidget {
    Q_OBJECT
public:
    explicit SettingsWindow(SettingsView::Services services, QWidget* parent = nullptr);

    SettingsView* content() const { return view.data(); }

private:
    void rebuild();
    void placeOnScreen();

    SettingsView::Services services;
    QPointer<SettingsView> view;
};

} // namespace vorn
