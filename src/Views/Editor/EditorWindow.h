#pragma once

#include "Views/Kit/OncePerPass.h"
#include "Views/Windows/AuxPanel.h"

#include <QPointer>
#include <QUuid>
#include <QWidget>
#include <optional>

class QLabel;

namespace vorn {

class EditorView;
class Station;
class StreamItemEditor;

// The content of the audio editor's window for one playlist item: the editor while the
// item is in the playlist, the stream editor for a stream item, a message once the item
// is gone. Read again on every change of the playlist and of the station's settings; the
// editor and its working copies live on for as long as the item stays.
class EditorWindow : public QWidget {
    Q_OBJECT
public:
    EditorWindow(Station& station, std::optional<QUuid> itemID, AuxClose close, QWidget* parent = nullptr);

    EditorView* editor() const;
    StreamItemEditor* streamEditor() const;
    QLabel* goneText() const;

private:
    void rebuild();
    void present(QWidget* content);
    void retranslate();

    Station& station;
    std::optional<QUuid> itemID;
    AuxClose auxClose;
    QPointer<EditorView> editorView;
    QPointer<StreamItemEditor> streamView;
    QPointer<QLabel> gone;
    QPointer<QWidget> shown;
    OncePerPass changes{this, [this] { rebuild(); }};
};

} // namespace vorn
