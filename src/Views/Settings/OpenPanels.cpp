/*
 * Supplies the default folder and audio file panels behind OpenPanels, both modal and both
 * answering with a path or an empty string.
 */
#include "Views/Settings/OpenPanels.h"

#include "Core/AppLanguage.h"
#include "Core/FileFolders.h"
#include "Playout/Station/Station.h"

#include <QFileDialog>

namespace vorn {

// The one shared instance is made on first use and returned by mutable reference, so replacing a
// member changes the answer for every later caller.
OpenPanels& OpenPanels::current() {
    static OpenPanels panels{
        [](QWidget* parent) {
            QFileDialog panel(parent);
            panel.setFileMode(QFileDialog::Directory);
            panel.setOption(QFileDialog::ShowDirsOnly);
            panel.setLabelText(QFileDialog::Accept, L("Kies"));
            // Cancelling and accepting without a selection both give the empty answer.
            if (panel.exec() != QDialog::Accepted || panel.selectedFiles().isEmpty()) return QString();
            return panel.selectedFiles().constFirst();
        },
        [](QWidget* parent) {
            const QString chosen = QFileDialog::getOpenFileName(parent, {}, FileFolders::start(FileFolders::audio),
                                                                Station::audioFileFilter());
            FileFolders::remember(FileFolders::audio, chosen);
            return chosen;
        },
    };
    return panels;
}

} // namespace vorn
