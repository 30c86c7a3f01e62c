#pragma once

#include <QString>
#include <functional>

class QWidget;

namespace vorn {

// What the events window asks of the desktop: a file to play or insert, where a fetched
// file goes, and showing that file in the file manager. Each answer is a plain path;
// empty means cancelled. The defaults are Qt's panels and the file manager; tests give
// their own answers.
struct EventsPanels {
    // One existing file: an audio file, or with `playlist` a playlist file.
    std::function<QString(QWidget* parent, bool playlist)> openFile = &EventsPanels::openPanel;
    // A file to write, proposed as the given path; no type filter.
    std::function<QString(QWidget* parent, const QString& proposed)> saveFile = &EventsPanels::savePanel;
    std::function<void(const QString& path)> reveal = &EventsPanels::revealFile;

    static QString openPanel(QWidget* parent, bool playlist);
    static QString savePanel(QWidget* parent, const QString& proposed);
    // The file selected in the file manager; a file not there yet: its folder opened.
    static void revealFile(const QString& path);
    // The open panel's filter: the audio extensions, or the three playlist types.
    static QString filter(bool playlist);
};

} // namespace vorn
