/*
 * Makes a playlist item from a file asynchronously and then shows the editor for it. An empty URL
 * fails at once; otherwise a busy indicator stands until arrived puts the editor or the failure
 * text in its place. Each of these states goes through present, which holds one content at a time.
 */
#include "Views/Library/FileEditorWindow.h"

#include "Core/AppLanguage.h"
#include "Library/Library.h"
#include "Library/PlaylistItemFactory.h"
#include "Views/Editor/EditorView.h"
#include "Views/Kit/TextStyle.h"

#include <QLabel>
#include <QProgressBar>
#include <QVBoxLayout>

namespace vorn {

namespace {

// The loading and failure states stand centred in a frame of this size.
constexpr QSize stateFrame(500, 200);

} // namespace

FileEditorWindow::FileEditorWindow(Station& hub, const QUrl& file, AuxClose closeAction, QWidget* parent)
    : QWidget(parent), station(hub), url(file), close(std::move(closeAction)) {
    auto* stack = new QVBoxLayout(this);
    stack->setContentsMargins(0, 0, 0, 0);
    connect(&AppLanguage::shared(), &AppLanguage::didChange, this, &FileEditorWindow::retranslate);
    if (url.isEmpty()) {
        fail();
        return;
    }
    loading = new QProgressBar;
    loading->setRange(0, 0); // no known end: the busy indicator
    loading->setTextVisible(false);
    auto* frame = new QWidget;
    frame->setFixedSize(stateFrame);
    auto* centre = new QVBoxLayout(frame);
    centre->addWidget(loading, 0, Qt::AlignCenter);
    present(frame);
    // Connected before the future is set, so that a future that has already finished is still
    // reported.
    connect(&making, &QFutureWatcher<std::optional<PlaylistItem>>::finished, this, &FileEditorWindow::arrived);
    making.setFuture(PlaylistItemFactory::make(url));
}

FileEditorWindow::~FileEditorWindow() {
    // The table shows what was stored, whichever way the window went.
    Library::shared().reload();
}

void FileEditorWindow::arrived() {
    const QFuture<std::optional<PlaylistItem>> future = making.future();
    // A future can end without a result, and result() needs one, so the count is tested first;
    // after that an empty optional also means failure.
    if (future.resultCount() == 0 || !future.result()) {
        fail();
        return;
    }
    made = future.result();
    editorView = new EditorView(station, *made, std::nullopt, close);
    present(editorView);
}

void FileEditorWindow::fail() {
    failure = true;
    failureLabel = styledLabel(QString(), TextStyle::body, true);
    failureLabel->setAlignment(Qt::AlignCenter);
    failureLabel->setFixedSize(stateFrame);
    // The text is set by the same method that answers a change of language, so it is written in
    // one place.
    retranslate();
    present(failureLabel);
}

// The content shown is the only child: the state before goes.
void FileEditorWindow::present(QWidget* content) {
    if (shown) delete shown.data();
    shown = content;
    layout()->addWidget(content);
    // The editor gets no alignment and so fills the window; the other states stay centred at their
    // fixed size.
    layout()->setAlignment(content, content == editorView ? Qt::Alignment() : Qt::AlignCenter);
    content->show();
}

void FileEditorWindow::retranslate() {
    if (failureLabel) failureLabel->setText(L("Bestand kan niet worden geopend."));
}

} // namespace vorn
