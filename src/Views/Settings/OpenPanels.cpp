#include "Views/Settings/OpenPanels.h"

#include "Core/AppLanguage.h"
#include "Core/FileFolders.h"
#include "Playout/Station/Station.h"

#include <QFileDialog>

namespace vorn {

OpenPanels& OpenPanels::current() {
    static OpenPanels panels{
        [](QWidget* parent) {
            QFileDialog panel(parent);
            panel.setFileMode(QFileDialog::Directory);
            panel.setOption(QFileDialog::ShowDirsOnly);
            panel.setDirectory(FileFolders::start(FileFolders::folder));
            panel.setLabelText(QFileDialog::Accept, L("Kies"));
            if (panel.exec() != QDialog::Accepted || panel.selectedFiles().isEmpty()) return QString();
            FileFolders::remember(FileFolders::folder, panel.selectedFiles().constFirst());
            return panel.selectedFiles().constFirst();
        },
        [](QWidget* parent) {
            const QString chosen = QFileDialog::getOpenFileName(parent, {}, FileFolders::start(FileFolders::audio),
                                                                Station::audioFileFilter());
            FileFolders::remember(FileFolders::audio, chosen);
            return chosen;
        },
        // Qt's own panel, which can accept a folder as well as a file.
        [](QWidget* parent, const QString& message) {
            QFileDialog panel(parent, message);
            panel.setOption(QFileDialog::DontUseNativeDialog);
            panel.setFileMode(QFileDialog::AnyFile);
            panel.setAcceptMode(QFileDialog::AcceptOpen);
            panel.setDirectory(FileFolders::start(FileFolders::folder));
            panel.setLabelText(QFileDialog::Accept, L("Kies"));
            if (panel.exec() != QDialog::Accepted || panel.selectedFiles().isEmpty()) return QString();
            FileFolders::remember(FileFolders::folder, panel.selectedFiles().constFirst());
            return panel.selectedFiles().constFirst();
        },
    };
    return panels;
}

} // namespace vorn
