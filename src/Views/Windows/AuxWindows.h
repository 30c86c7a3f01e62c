#pragma once

#include "Views/Windows/AuxPanel.h"

#include <QHash>
#include <QObject>
#include <QPointer>
#include <QRect>
#include <QSet>
#include <QSize>
#include <QString>
#include <QUrl>
#include <QUuid>
#include <functional>
#include <optional>

class QScreen;
class QWidget;

namespace vorn {

// Opens every window besides the main and settings windows: at most one per key, top-level,
// dark, sized to the screen and centred, then moved to its saved frame. Closing one never
// quits the program. Titles follow the interface language; a change of language builds
// each panel's content anew, except for panels whose content holds working state, which
// keep it and retranslate themselves. Main thread only.
class AuxWindows : public QObject {
    Q_OBJECT
public:
    using Title = std::function<QString()>;
    using AuxClose = vorn::AuxClose;
    using Content = AuxContent;

    // The content of the panels whose views belong to other parts of the interface, and the
    // traffic service's stamps. Filled in at start-up; a panel whose content is not given
    // does not open.
    struct Contents {
        Content library;
        Content generator;
        Content events;
        Content log;
        Content jingles;
        Content traffic;
        std::function<QWidget*(const QUrl&, const AuxClose&)> fileEditor;
        std::function<QWidget*(const QUuid&, const AuxClose&)> editor;
        std::function<QWidget*(const QUuid&, const AuxClose&)> voiceTrack;
        std::function<QWidget*(const std::function<void(const QUrl&)>&, const AuxClose&)> libraryPicker;
        std::function<void()> trafficOpened; // stamp the opening and ask for a fresh fetch
        std::function<void()> trafficClosed; // stamp the closing
    };

    struct Request {
        QString key;
        Title title;
        QSize size;
        QSize minSize;
        std::optional<QString> autosave;
        bool floating = false;
        std::function<void()> onClose;
        Content content;
        // The content holds working state (an unsaved edit, a recording): a change of language
        // retitles the panel and leaves the content to retranslate itself.
        bool keepsContent = false;
    };

    static AuxWindows& shared();
    void setContents(Contents contents) { given = std::move(contents); }
    // What is given, so that one part fills in its own content and keeps the others.
    const Contents& contents() const { return given; }

    // The open panels by key; a key is present exactly while its panel is open.
    const QHash<QString, QPointer<AuxPanel>>& windows() const { return open; }
    QWidget* window(const QString& key) const;

    void openLibrary();
    void openGenerator();
    void openEvents();
    void openLog();
    void openJingles();
    void openHelp();
    void openTraffic();
    void toggleTraffic();
    void openFileEditor(const QUrl& url);
    void openEditor(const QUuid& itemID);
    void openVoiceTrack(const QUuid& afterID);
    void openLibraryPicker(const QString& purpose, std::function<void(const QUrl&)> onPick);

    void show(Request request);
    void windowWillClose(QObject* window);

    // The frame of a panel of the requested size on a screen's available geometry: at most
    // nine tenths of it in each direction, centred on it.
    static QRect fittedFrame(QSize requested, const QRect& visible);
    static QString frameKey(const QString& autosave); // the setting that keeps a saved frame
    static QString editorKey(const QUuid& id);        // upper-case UUID text, no braces
    // The screen a new window opens on: the main window's, else the active window's, else
    // the primary one.
    static QScreen* chooseScreen();

private:
    AuxWindows();
    bool opens(const QString& key, const Content& content) const;
    void retitle();
    void rebuildContents();

    Contents given;
    QHash<QString, QPointer<AuxPanel>> open;
    QHash<QString, std::function<void()>> onClose;
    QHash<QString, Title> titles;
    QSet<QString> keepingContent;
};

} // namespace vorn
