/*
 * Keeps the looked-up text and the notes of tracks, with a cache by path in front of the database,
 * and decides when a lookup is due. fetchIfDue applies the rules and hands over to fetch; single
 * lookups and batches both end in store, which updates cache and database and then raises the
 * version. Lookup callbacks hold the store through a QPointer and do nothing once it is gone. The
 * members have no lock, so calls and callbacks belong on one thread.
 */
#include "Info/TrackInfoStore.h"

#include "Core/AppLanguage.h"
#include "Core/Clock.h"
#include "Core/Settings.h"
#include "Library/Library.h"
#include "Library/TrackDatabase.h"
#include "Playout/Station/Station.h"

#include <QPointer>

namespace vorn {

namespace {

constexpr QChar openMark(0x27E6);  // ⟦
constexpr QChar closeMark(0x27E7); // ⟧

// A text stored without a language mark counts as Dutch.
QString effectiveLang(const std::optional<QString>& lang) { return lang.value_or(QStringLiteral("nl")); }

} // namespace

// Never deleted, so it cannot be destroyed at exit while something still uses it.
TrackInfoStore& TrackInfoStore::shared() {
    static TrackInfoStore* const instance = new TrackInfoStore(); // lives for the whole run
    return *instance;
}

TrackInfoStore::TrackInfoStore() : TrackInfoStore(Options{}) {}

TrackInfoStore::TrackInfoStore(Options options) : given(std::move(options)) {}

TrackDatabase& TrackInfoStore::database() { return given.database ? *given.database : TrackDatabase::shared(); }

InfoFetcher& TrackInfoStore::fetcher() { return given.fetcher ? *given.fetcher : InfoFetcher::shared(); }

// Only the three known codes count as a choice; "auto" or any other value follows the app's
// language. German comes only from an explicit choice.
QString TrackInfoStore::currentLang() {
    const QString chosen = Settings::text(Keys::lang, QStringLiteral("auto"));
    if (chosen == QLatin1String("nl") || chosen == QLatin1String("en") || chosen == QLatin1String("de")) return chosen;
    return AppLanguage::locale().startsWith(QLatin1String("en")) ? QStringLiteral("en") : QStringLiteral("nl");
}

bool TrackInfoStore::autoFetch() { return Settings::flag(Keys::autoFetch, true); }

// "⟦en⟧", a line break and "Text" give "en" and "Text"; at most one line break is removed. Without
// a complete mark at the front the text comes back whole and without a language.
TrackInfoStore::Stored TrackInfoStore::split(const QString& stored) {
    if (stored.startsWith(openMark)) {
        const qsizetype close = stored.indexOf(closeMark, 1);
        if (close > 0) {
            QString text = stored.mid(close + 1);
            if (text.startsWith(QLatin1Char('\n'))) text.remove(0, 1);
            return {stored.mid(1, close - 1), text};
        }
    }
    return {std::nullopt, stored};
}

QString TrackInfoStore::storedText(const InfoFetcher::Result& result) {
    if (result.kind != InfoFetcher::Result::Kind::found) return {};
    return openMark + result.lang + closeMark + QLatin1Char('\n') + result.text;
}

// A path without a record is cached too, as an empty entry, so the database is asked once until
// the cache is cleared. The entry is a copy: changes must be put back with cache.insert.
TrackInfoStore::Entry TrackInfoStore::entry(const QString& path) {
    if (const auto cached = cache.constFind(path); cached != cache.cend()) return *cached;
    const std::optional<TrackDatabase::InfoRecord> record = database().info(path);
    const Stored stored = split(record ? record->info : QString());
    Entry made{record ? record->notes : QString(), stored.text, stored.lang,
               record ? record->fetched : std::nullopt};
    cache.insert(path, made);
    return made;
}

// Empty results from before this moment are due again. It is saved in the settings because a fresh
// moment at each start would make all earlier empty results due every time.
QDateTime TrackInfoStore::emptyRetryCutoff() {
    if (retryCutoff) return *retryCutoff;
    const std::optional<QString> kept = Settings::text(Keys::retryCutoff);
    QDateTime cutoff = kept ? QDateTime::fromString(*kept, Qt::ISODateWithMs) : QDateTime();
    if (!cutoff.isValid()) {
        // First need (or a value that is no date): from now on, and kept for the runs after.
        cutoff = Clock::now().toUTC();
        Settings::setText(Keys::retryCutoff, cutoff.toString(Qt::ISODateWithMs));
    }
    retryCutoff = cutoff;
    return cutoff;
}

// A track never looked up is due. One with a text is due only when that text is in another
// language than the current one. One without a text is due when its lookup lies before the cutoff
// or longer ago than emptyRetrySeconds.
bool TrackInfoStore::needsFetch(const QString& path) {
    const Entry found = entry(path);
    if (!found.fetched) return true;
    if (!found.info.isEmpty()) return effectiveLang(found.infoLang) != currentLang();
    return *found.fetched < emptyRetryCutoff() || found.fetched->msecsTo(Clock::now()) > emptyRetrySeconds * 1000;
}

// These conditions hold for automatic lookups only; a direct call to fetch skips them.
void TrackInfoStore::fetchIfDue(const PlaylistItem& item) {
    if (!autoFetch()) return;
    if (item.airLength() < minimumAirLength) return;
    const QString path = pathOf(item);
    if (!needsFetch(path)) return;
    fetch(item.artist, item.title, path);
}

void TrackInfoStore::fetch(const QString& artist, const QString& title, const QString& path) {
    // A path already being looked up is not asked for a second time.
    if (artist.isEmpty() || title.isEmpty() || busyPaths.contains(path)) return;
    busyPaths.insert(path);
    emit busyChanged();
    QPointer<TrackInfoStore> self(this);
    fetcher().lookup(artist, title, currentLang(), [self, path](InfoFetcher::Result result) {
        if (!self) return;
        // Released before the result is stored, so listeners to the version signal no longer find
        // the path busy.
        self->busyPaths.remove(path);
        emit self->busyChanged();
        self->store(result, path);
    });
}

void TrackInfoStore::store(const InfoFetcher::Result& result, const QString& path) {
    // A network failure leaves the old text and time alone, so the track stays as due as it was. A
    // lookup that found nothing does replace the text with an empty one and sets the time.
    if (result.kind == InfoFetcher::Result::Kind::networkFailure) return;
    // Starting from the current entry keeps its notes.
    Entry updated = entry(path);
    updated.info = result.kind == InfoFetcher::Result::Kind::found ? result.text : QString();
    // The language the lookup ran in: a text that arrives after a change of language is
    // marked as what it is, and stays due.
    updated.infoLang = result.lang;
    updated.fetched = Clock::now();
    cache.insert(path, updated);
    database().setInfo(path, storedText(result));
    raiseVersion();
}

// Takes tracks that have an artist and a title but no category. With `onlyMissing`, those with a
// text in the current language are skipped; earlier empty results are tried again without the
// waiting time of needsFetch.
void TrackInfoStore::fetchBatch(const QList<LibraryTrack>& tracks, bool onlyMissing) {
    QList<LibraryTrack> selected;
    const QString lang = currentLang();
    for (const LibraryTrack& track : tracks) {
        if (track.artist().isEmpty() || track.title().isEmpty() || !track.category().isEmpty()) continue;
        if (onlyMissing) {
            const Entry found = entry(track.path());
            if (found.fetched && !found.info.isEmpty() && effectiveLang(found.infoLang) == lang) continue;
        }
        selected.append(track);
    }
    // The status doubles as the sign that a batch is running; a second batch is ignored until
    // runBatch clears it.
    if (selected.isEmpty() || currentBatchStatus) return;
    setBatchStatus(L("Informatie 0 / %1").arg(selected.size()));
    runBatch(std::move(selected), 0);
}

// One track after the other; the spacing of the requests is the fetcher's.
void TrackInfoStore::runBatch(QList<LibraryTrack> tracks, qsizetype done) {
    if (done >= tracks.size()) {
        setBatchStatus(std::nullopt);
        return;
    }
    // A copy, because the list itself is moved into the callback within the same call that reads
    // the track. The language is read anew for each track, so a change applies from the next one
    // on.
    const LibraryTrack track = tracks.at(done);
    QPointer<TrackInfoStore> self(this);
    fetcher().lookup(track.artist(), track.title(), currentLang(),
                     [self, tracks = std::move(tracks), done, path = track.path()](InfoFetcher::Result result) mutable {
                         if (!self) return;
                         self->store(result, path);
                         self->setBatchStatus(L("Informatie %1 / %2").arg(done + 1).arg(tracks.size()));
                         self->runBatch(std::move(tracks), done + 1);
                     });
}

// Stored texts stay in the database; needsFetch finds them due by their language. Only the items
// on the main players are checked at once.
void TrackInfoStore::languageChanged() {
    cache.clear();
    raiseVersion();
    const QList<PlaylistItem> items =
        given.mainPlayerItems ? given.mainPlayerItems() : [] {
            QList<PlaylistItem> held;
            for (const DeckPlayer* deck : {&Station::shared().playerA(), &Station::shared().playerB()})
                if (deck->item()) held.append(*deck->item());
            return held;
        }();
    for (const PlaylistItem& item : items) fetchIfDue(item);
}

// Unchanged notes cause neither a write nor a signal.
void TrackInfoStore::setNotes(const QString& path, const QString& notes) {
    if (entry(path).notes == notes) return;
    takeNotes(path, notes);
    database().setNotes(path, notes);
}

// Changes the cache only; writing the database is left to the caller.
void TrackInfoStore::takeNotes(const QString& path, const QString& notes) {
    Entry updated = entry(path);
    updated.notes = notes;
    cache.insert(path, updated);
    raiseVersion();
}

void TrackInfoStore::connectLibrary(Library& library) {
    // Starts from the hooks already installed, so that replacing two of them leaves the others in
    // place.
    Library::Hooks hooks = library.installedHooks();
    QPointer<TrackInfoStore> self(this);
    hooks.storedNotes = [self](const QString& path) -> std::optional<QString> {
        if (!self) return std::nullopt;
        return self->entry(path).notes;
    };
    // The library writes the database itself.
    hooks.notesChanged = [self](const QString& path, const QString& notes) {
        if (self) self->takeNotes(path, notes);
    };
    library.setHooks(std::move(hooks));
}

// Called after the cache has changed, so a listener that reads an entry gets the new state.
void TrackInfoStore::raiseVersion() {
    ++changeCount;
    emit versionChanged();
}

void TrackInfoStore::setBatchStatus(const std::optional<QString>& status) {
    if (currentBatchStatus == status) return;
    currentBatchStatus = status;
    emit batchStatusChanged();
}

} // namespace vorn
