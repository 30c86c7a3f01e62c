#include "Views/Settings/OpenPanels.h"

#include "Core/AppLanguage.h"
#include "Playout/Station/Station.h"

#include <QFileDialog>

namespace vorn {

OpenPanels& OpenPanels::current() {
    static OpenPanels panels{
        [](QWidget* parent) {
            QFileDialog panel(parent);
            panel.setFileMode(QFileDialog::Directory);
            panel.setOption(QFileDialog::ShowDirsOnly);
            panel.setLabelText(QFileDialog::Accept, L("Kies"));
            if (panel.exec() != QDialog::Accepted || panel.selectedFiles().isEmpty()) return QString();
            return panel.selectedFiles().constFirst();
        },
        [](QWidget* parent) { return QFileDialog::getOpenFileName(parent, {}, {}, Station::audioFileFilter()); },
        // Qt's own panel, which can accept a folder as well as a file.
        [](QWidget* parent, const QString& message) {
            QFileDialog panel(parent, message);
            panel.setOption(QFileDialog::DontUseNativeDialog);
            panel.setFileMode(QFileDialog::AnyFile);
            panel.setAcceptMode(QFileDialog::AcceptOpen);
            panel.setLabelText(QFileDialog::Accept, L("Kies"));
            if (panel.exec() != QDialog::Accepted || panel.selectedFiles().isEmpty()) return QString();
            return panel.selectedFiles().constFirst();
        },
    };
    return panels;
}

} // namespace vorn
