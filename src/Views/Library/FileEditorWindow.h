#pragma once

#include "Core/PlaylistItem.h"
#include "Views/Editor/EditorView.h"
#include "Views/Windows/AuxPanel.h"

#include <QFutureWatcher>
#include <QLabel>
#include <QPointer>
#include <QProgressBar>
#include <QUrl>
#include <QWidget>
#include <optional>

namespace vorn {

class Station;

// The audio editor for one file outside the playlist (a library track, a pad's or a
// cart's file): the item is made from the file with what the track database keeps for
// it, then edited alone, without a partner, and saved per file. A file that is gone,
// unreadable or no audio says so and stores nothing. The library reloads when the
// window goes away.
class FileEditorWindow : public QWidget {
    Q_OBJECT
public:
    FileEditorWindow(Station& station, const QUrl& url, AuxClose close, QWidget* parent = nullptr);
    ~FileEditorWindow() override;

    const std::optional<PlaylistItem>& item() const { return made; }
    bool failed() const { return failure; }
    EditorView* editor() const { return editorView.data(); }
    QProgressBar* progress() const { return loading.data(); }
    QLabel* failureText() const { return failureLabel.data(); }

private:
    void arrived();
    void fail();
    void present(QWidget* content);
    void retranslate();

    Station& station;
    QUrl url;
    AuxClose close;
    std::optional<PlaylistItem> made;
    bool failure = false;
    // Owned here: a window closed before the item is made drops it.
    QFutureWatcher<std::optional<PlaylistItem>> making;
    QPointer<QWidget> shown;
    QPointer<QProgressBar> loading;
    QPointer<QLabel> failureLabel;
    QPointer<EditorView> editorView;
};

} // namespace vorn
