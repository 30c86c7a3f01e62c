#pragma once

#include <QString>
#include <functional>

class QWidget;

namespace vorn {

// The open panels the settings pages ask for a folder or an audio file. The program's are
// Qt's file dialogs; tests answer in their place. An empty answer means cancelled.
struct OpenPanels {
    std::function<QString(QWidget* parent)> folder;
    std::function<QString(QWidget* parent)> audioFile;

    static OpenPanels& current();
};

} // namespace vorn
