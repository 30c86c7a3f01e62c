/*
 * Shows one widget for a playlist item: the audio editor, the stream editor, or a message when the
 * item is not found. The station's change signals lead through changes.request() to rebuild(),
 * which looks the item up anew and hands the fitting widget to present(). Widgets are made when
 * first needed and held in QPointers, so one deleted by a swap reads as null and is made anew the
 * next time.
 */
#include "Views/Editor/EditorWindow.h"

#include "Core/AppLanguage.h"
#include "Playout/Station/Station.h"
#include "Views/Editor/EditorView.h"
#include "Views/Editor/StreamItemEditor.h"
#include "Views/Kit/TextStyle.h"

#include <QLabel>
#include <QVBoxLayout>

namespace vorn {

EditorWindow::EditorWindow(Station& station, std::optional<QUuid> itemID, AuxClose close, QWidget* parent)
    : QWidget(parent), station(station), itemID(std::move(itemID)), auxClose(std::move(close)) {
    auto* stack = new QVBoxLayout(this);
    stack->setContentsMargins(0, 0, 0, 0);
    const auto request = [this] { changes.request(); };
    connect(&station.playlistChanges(), &ChangeNotifier::changed, this, request);
    connect(&station.statusChanges(), &ChangeNotifier::changed, this, request);
    for (const auto signal : {&Station::autoModeChanged, &Station::crossfadeChanged, &Station::warningTimeChanged,
                              &Station::fadeOnNextChanged, &Station::fadeManualChanged, &Station::routesChanged,
                              &Station::busErrorsChanged, &Station::pflTargetsChanged, &Station::cartCountChanged,
                              &Station::jinglesEnabledChanged, &Station::openEditorsChanged})
        connect(&station, signal, this, request);
    connect(&AppLanguage::shared(), &AppLanguage::didChange, this, &EditorWindow::retranslate);
    // Called directly, so the window has its content when the constructor returns.
    rebuild();
}

EditorView* EditorWindow::editor() const { return editorView.data(); }
StreamItemEditor* EditorWindow::streamEditor() const { return streamView.data(); }
QLabel* EditorWindow::goneText() const { return gone.data(); }

void EditorWindow::rebuild() {
    const PlaylistItem* found = nullptr;
    // Without an ID nothing is searched, found stays null and the message is shown.
    if (itemID)
        for (const PlaylistItem& item : station.playlist())
            if (item.id == *itemID) {
                found = &item;
                break;
            }

    if (found && found->isStream()) {
        if (!streamView) streamView = new StreamItemEditor(station, *found, auxClose);
        present(streamView);
    } else if (found) {
        // An editor that exists already gets only the new partner; the item found serves just to
        // construct one.
        std::optional<PlaylistItem> partner = station.transitionPartner(*itemID);
        if (!editorView) editorView = new EditorView(station, *found, partner, auxClose);
        else editorView->setOriginalNext(std::move(partner));
        present(editorView);
    } else {
        if (!gone) {
            gone = styledLabel(QString(), TextStyle::body, true);
            gone->setAlignment(Qt::AlignCenter);
            gone->setFixedSize(500, 200);
            // Needs gone to be assigned already: retranslate() skips a null label.
            retranslate();
        }
        present(gone);
    }
}

// The content shown is the only child: the one before goes, and with an editor its state.
void EditorWindow::present(QWidget* content) {
    // Without this return, a rebuild that keeps the same widget would delete it below and then use
    // it.
    if (shown == content) return;
    if (shown) delete shown.data();
    shown = content;
    layout()->addWidget(content);
    // The message sits centred at its fixed size; the empty alignment lets an editor fill the
    // window.
    layout()->setAlignment(content, content == gone ? Qt::AlignCenter : Qt::Alignment());
    content->show();
}

void EditorWindow::retranslate() {
    if (gone) gone->setText(L("Dit item staat niet (meer) in de playlist."));
}

} // namespace vorn
