// The saved state: "state.json" written one second after the last change, off the
// main thread and atomically, and read once at start.
#include "Playout/Station/Station.h"

#include "Core/AppLanguage.h"
#include "Core/KeptCopy.h"
#include "Core/MainThread.h"
#include "Core/PathRoots.h"
#include "Core/Product.h"
#include "Core/SaveReport.h"
#include "Core/SerialQueue.h"
#include "Playout/Stored/PlaylistFile.h"
#include "Playout/Station/SavedState.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <utility>

namespace vorn {

namespace {

constexpr double saveDelay = 1.0;
// A state that could not be written is tried again this long after, changed or not:
// one that is never stored loses every change of the presenter's day.
constexpr double retryDelay = 5.0;

// A write killed in the moment of its replace leaves the temporary file beside the
// state: "state.json." and six random letters and digits. The first write of a run
// clears them; the save queue is the only writer, so none of them is in use. A
// suffix of lower-case letters only reads as a word ("state.json.backup", kept by
// hand) and stays.
void removeLeftoverTemporaries(const QString& path) {
    static const QRegularExpression temporary(QStringLiteral("^[A-Za-z0-9]{6}$"));
    static const QRegularExpression word(QStringLiteral("^[a-z]{6}$"));
    const QFileInfo state(path);
    const QDir folder = state.dir();
    const QString prefix = state.fileName() + QLatin1Char('.');
    for (const QString& name : folder.entryList({prefix + QStringLiteral("??????")}, QDir::Files | QDir::Hidden)) {
        const QString suffix = name.mid(prefix.size());
        if (temporary.match(suffix).hasMatch() && !word.match(suffix).hasMatch()) QFile::remove(folder.filePath(name));
    }
}

// An unreadable file is kept under a name of its own, never over an earlier one, so the
// playlist it may hold is not lost without a trace. Should the move fail, the file stays
// in place rather than being replaced, and the next save tries again.
bool keepUnreadableAside(const QString& path, bool& pending, QString& reason) {
    if (!pending) return true;
    if (!KeptCopy::moveFile(path, &reason)) return false;
    pending = false;
    return true;
}

// Save queue only. False when the state is not on disk; the log then says why, once.
bool writeState(const QString& path, const Station::SavedState& state, bool& moveAside, bool& firstWrite) {
    QString reason;
    if (!keepUnreadableAside(path, moveAside, reason)) {
        SaveReport::failed(path, reason);
        return false;
    }
    if (std::exchange(firstWrite, false)) removeLeftoverTemporaries(path);
    // The atomic write leaves the previous complete file when it fails.
    if (!PlaylistFile::writeAtomically(path, state.encode(), &reason)) {
        SaveReport::failed(path, reason);
        return false;
    }
    SaveReport::succeeded(path);
    return true;
}

} // namespace

SerialQueue& Station::saveQueue() {
    static SerialQueue queue(Product::bundleIdentifier + QStringLiteral(".save"));
    return queue;
}

QUrl Station::stateURL() {
    const QString folder = PathRoots::applicationSupport();
    QDir().mkpath(folder); // a failure shows up as a failed write, which is dropped
    return QUrl::fromLocalFile(folder + QStringLiteral("/state.json"));
}

void Station::scheduleSave() {
    if (restoring) return;
    std::weak_ptr<bool> living = alive;
    // Replacing the handle cancels the save asked for before: a burst of changes
    // gives one write, a second after the last of them.
    saveWork = after(saveDelay, [this, living] {
        if (!living.expired()) saveNow();
    });
}

void Station::saveAtOnce(std::function<void()> afterTheWrite) {
    if (afterTheWrite) afterSaving.push_back(std::move(afterTheWrite));
    if (restoring || atOnceAsked) return;
    atOnceAsked = true;
    // At the end of this main-thread turn: the changes of one turn (a selection
    // marked played, an end and the start it triggers) give one write.
    std::weak_ptr<bool> living = alive;
    QMetaObject::invokeMethod(
        this,
        [this, living] {
            if (living.expired() || !atOnceAsked) return;
            saveWork.reset(); // this write holds what the debounced one would have
            saveNow();
        },
        Qt::QueuedConnection);
}

void Station::saveNow() {
    atOnceAsked = false;
    const SavedState state = snapshot();
    const QString path = stateURL().toLocalFile();
    std::weak_ptr<bool> living = alive;
    saveQueue().async([this, living, state, path, moveAside = unreadableStateFound, firstWrite = firstWriteToCome] {
        if (writeState(path, state, *moveAside, *firstWrite)) return;
        MainThread::post([this, living] {
            if (living.expired()) return;
            saveWork = after(retryDelay, [this, living] {
                if (!living.expired()) saveNow();
            });
        });
    });
    // What waits for this state to be on disk is queued behind its write.
    if (!afterSaving.empty())
        saveQueue().async([writes = std::exchange(afterSaving, {})] {
            for (const auto& write : writes) write();
        });
}

void Station::flushSave() { saveQueue().sync([] {}); }

Station::SavedState Station::snapshot() const {
    SavedState state;
    state.playlist = items;
    for (const auto& deck : cartDecks) {
        CartConfig cart;
        if (deck->item()) cart.url = deck->item()->url;
        cart.loop = deck->loop();
        state.carts.append(cart);
    }
    takeJinglePages(state);
    state.historyToWrite = owedHistory;
    return state;
}

void Station::restoreState() {
    const QString path = stateURL().toLocalFile();
    const auto bytes = PlaylistFile::readRegularFile(path);
    // Something that is there but cannot be read (no access, no regular file) is kept
    // aside like an undecodable file, at once, so the log tells why the playlist is empty.
    const QFileInfo there(path);
    const auto state = bytes ? SavedState::decode(*bytes) : std::nullopt;
    if (!state) {
        if (!bytes && !there.exists() && !there.isSymLink()) return;
        *unreadableStateFound = true;
        saveQueue().async([path, moveAside = unreadableStateFound] {
            QString reason;
            if (!keepUnreadableAside(path, *moveAside, reason)) SaveReport::failed(path, reason);
        });
        return;
    }
    restoring = true;
    QList<PlaylistItem> list = state->playlist;
    for (PlaylistItem& item : list)
        if (item.status == PlaylistItem::Status::loaded || item.status == PlaylistItem::Status::playing)
            item.status = PlaylistItem::Status::pending;
    setPlaylist(std::move(list)); // signals, stores and loads the idle main decks
    applyCarts(*state);
    restoreJinglePages(*state);
    settleOwedHistory(state->historyToWrite);
    restoring = false;
}

void Station::applyCarts(const SavedState& state) {
    const qsizetype pairs = std::min<qsizetype>(qsizetype(cartDecks.size()), state.carts.size());
    for (qsizetype i = 0; i < pairs; ++i) {
        DeckPlayer& deck = *cartDecks[size_t(i)];
        deck.setLoop(state.carts[i].loop);
        // Read in the background; the finished load asks for a save.
        if (state.carts[i].url && !deck.isActive()) loadCart(deck, *state.carts[i].url);
    }
}

void Station::takeJinglePages(SavedState& state) const {
    const QList<JingleBank::Page> pages = bank->allPages();
    state.jingles = pages.value(bank->currentPage());
    state.jinglePages = pages;
    state.jinglePageNames = bank->pageNames();
    state.jinglePage = bank->currentPage();
}

void Station::restoreJinglePages(const SavedState& state) {
    // A file of the earlier form has only the pads of one page.
    if (state.jinglePages && !state.jinglePages->isEmpty())
        bank->restorePages(*state.jinglePages, state.jinglePageNames, state.jinglePage.value_or(0));
    else
        bank->restore(state.jingles);
}

} // namespace vorn
