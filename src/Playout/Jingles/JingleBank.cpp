/*
 * Runs a fixed set of jingle pads over several pages, each pad working through a deck that the
 * bank owns. The page on view lives in the pads, and its stored copy is refreshed when the page is
 * left; the other pages are only stored configurations. On a page switch, decks that still sound
 * are parked as orphans and given back when their page returns, while silent ones are reused.
 * Files are read in the background and their results arrive on the main thread, where a page id
 * and a request number per pad decide whether they still count.
 */
#include "Playout/Jingles/JingleBank.h"

#include "Core/AppLanguage.h"
#include "Core/MainThread.h"
#include "Core/Settings.h"
#include "Library/PlaylistItemFactory.h"

#include <algorithm>

namespace vorn {

namespace {

// Reads the file into an item on the factory's threads and hands the outcome to
// the main thread: the item, or nothing for a file that is no audio.
void makeItem(const QUrl& url, std::function<void(const std::optional<PlaylistItem>&)> use) {
    PlaylistItemFactory::make(url).then([use = std::move(use)](std::optional<PlaylistItem> item) {
        MainThread::post([use, made = std::move(item)] { use(made); });
    });
}

JingleBank::Page emptyPage() { return JingleBank::Page(JingleBank::slotCount, JingleSlotConfig{}); }

} // namespace

// Columns and rows together identify a layout; the button count does not, since 12, for one,
// occurs as two different grids.
QString JingleBank::Layout::id() const { return QString::number(cols) + QLatin1Char('x') + QString::number(rows); }

JingleBank::JingleBank(OutputBus& bus, std::function<void(DeckPlayer&)> prepareDeck)
    : outputBus(bus), prepare(std::move(prepareDeck)) {
    // A stored layout id wins if it is a known one. Otherwise the stored button count picks the
    // first layout with that many buttons, and without a positive count the full set of pads is
    // taken.
    const QString storedLayout = Settings::text(Keys::layout, QString());
    if (layout(storedLayout)) {
        chosenLayout = storedLayout;
    } else {
        const qint64 buttons = Settings::integer(Keys::buttons, 0);
        chosenLayout = layout(buttons > 0 ? buttons : slotCount).id();
    }
    // `names`, `stored` and `pageIDs` run parallel by page number, so every change to one has to
    // be made to all three. Page numbers shift when a page is removed; the ids do not and are not
    // handed out again, which lets a pending read find its page.
    names = {defaultPageName(1)};
    stored = {emptyPage()};
    pageIDs = {nextPageID++};
    padRequests.assign(slotCount, 0);
    for (int i = 0; i < slotCount; ++i)
        slotList.push_back(std::make_unique<JingleSlot>(i, *newDeck(QStringLiteral("Jingle %1").arg(i + 1))));
}

JingleBank::~JingleBank() {
    *alive = false;
    // The pads refer to decks, so they go before the decks themselves.
    slotList.clear();
    ownedDecks.clear();
}

// `ownedDecks` is the sole owner; pads, orphans and spares hold plain pointers. Each deck has its
// own allocation, so those pointers survive growth of the list.
DeckPlayer* JingleBank::newDeck(const QString& name) {
    auto deck = std::make_unique<DeckPlayer>(name, outputBus);
    if (prepare) prepare(*deck);
    ownedDecks.push_back(std::move(deck));
    return ownedDecks.back().get();
}

// The caller must have taken the deck out of the pads, orphans and spares first, since their
// pointers would dangle. The hook runs while the deck still exists, so listeners can let go of it.
void JingleBank::drop(DeckPlayer& deck) {
    if (deckDropped) deckDropped(deck);
    // Dropped from a page switch, never from one of the deck's own callbacks, so it
    // can go at once.
    std::erase_if(ownedDecks, [&](const std::unique_ptr<DeckPlayer>& owned) { return owned.get() == &deck; });
}

void JingleBank::setLayoutID(const QString& id) {
    const bool differs = chosenLayout != id;
    // An unknown id is stored as given; buttonLayout() then falls back to the last choice, and the
    // count saved below is that of the fallback.
    chosenLayout = id;
    Settings::setText(Keys::layout, id);
    Settings::setInteger(Keys::buttons, buttonLayout().count);
    if (differs) emit layoutIDChanged();
}

// Includes the orphans, so stopping or fading everything also reaches jingles that sound on from
// another page. Spare decks are empty and left out.
std::vector<DeckPlayer*> JingleBank::allDecks() const {
    std::vector<DeckPlayer*> list;
    list.reserve(slotList.size() + orphanList.size());
    for (const auto& pad : slotList) list.push_back(&pad->deck());
    for (const Orphan& orphan : orphanList) list.push_back(orphan.deck);
    return list;
}

// ---- pads and decks ---------------------------------------------------------------

void JingleBank::press(int index) {
    if (index < 0 || index >= slotCount) return;
    JingleSlot& pad = slot(index);
    // A pad whose first file is still being read has no item yet and ignores the press. During a
    // replacement the deck keeps its old item, so a press still plays that one.
    if (!pad.deck().item()) return;
    // Called for each press of a loaded pad, also one that will stop or fade it. The deck is
    // fetched after the hook, so a deck exchanged by the hook is the one that plays.
    if (willPlay) willPlay(pad.deck());
    DeckPlayer& deck = pad.deck();
    auto restart = [&deck] {
        deck.stop();
        deck.play(0);
    };
    switch (pad.mode()) {
    case JingleMode::toggle:
    case JingleMode::loop: {
        // Read before stop(), which would otherwise hide whether the pad was sounding. A paused
        // jingle therefore starts from the beginning.
        const bool wasPlaying = deck.state() == DeckPlayer::State::playing;
        deck.stop();
        if (!wasPlaying) deck.play(0);
        break;
    }
    case JingleMode::fade:
        if (deck.state() == DeckPlayer::State::playing) deck.fadeOutAndFinish(fadeTime());
        else restart();
        break;
    case JingleMode::restart:
        restart();
        break;
    }
}

void JingleBank::fadeOut(int index) {
    if (index < 0 || index >= slotCount) return;
    slot(index).deck().fadeOutAndFinish(fadeTime());
}

void JingleBank::assign(const QUrl& url, int index) {
    if (index < 0 || index >= slotCount) return;
    // The file lands on the page it was dropped on, also when another page is on
    // view by the time it has been read; a page removed meanwhile takes nothing.
    const quint64 pageID = pageIDs.value(pageOnView);
    // Until it has been read the pad stores the dropped file, so a save or a page
    // switch in that moment keeps it; a newer request for the pad (another drop, a
    // clear, its page shown again) takes over from this one.
    JingleSlot& pad = slot(index);
    // Taken before the dropped file becomes the awaited one, because the pad's configuration
    // reports the awaited file from then on.
    const std::optional<QUrl> previous = pad.config().url;
    const quint64 request = ++padRequests[size_t(index)];
    pad.setAwaitedURL(url);
    std::weak_ptr<bool> living = alive;
    makeItem(url, [this, living, pageID, index, request, url, previous](const std::optional<PlaylistItem>& item) {
        if (living.expired()) return;
        // Looked up again by id, as pages may have been removed or renumbered during the read; -1
        // means the page is gone.
        const int page = pageIndex(pageID);
        if (page < 0) return;
        const bool current = page == pageOnView && padRequests[size_t(index)] == request;
        // On view, dropping the awaited file is enough, since the deck still holds the old one. On
        // a page that is away the stored entry is put back, but only if it still names the failed
        // file.
        if (!item) {
            // No audio: the pad keeps the file it had.
            if (current) slot(index).setAwaitedURL(std::nullopt);
            else if (page != pageOnView && stored[page].value(index).url == url) stored[page][index].url = previous;
            return;
        }
        if (page == pageOnView) {
            if (!current) return;
            JingleSlot& target = slot(index);
            target.setAwaitedURL(std::nullopt);
            (void)target.deck().load(*item);
            target.setTitle(QString());
        } else {
            // The deck is not touched while the page is away; the file is loaded when switchPage()
            // shows the page. A restored page can hold fewer entries than there are pads, hence
            // the padding before the write by index.
            Page& target = stored[page];
            while (target.size() < slotCount) target.append(JingleSlotConfig{});
            target[index].url = item->url;
            target[index].title.clear();
        }
        changedAndSave();
    });
}

void JingleBank::clear(int index) {
    if (index < 0 || index >= slotCount) return;
    JingleSlot& pad = slot(index);
    // Makes a read still under way for this pad count as outdated, so its file cannot appear in
    // the cleared pad. Colour and mode are kept.
    ++padRequests[size_t(index)];
    pad.setAwaitedURL(std::nullopt);
    pad.deck().eject();
    pad.setTitle(QString());
    changedAndSave();
}

void JingleBank::stopAll() {
    for (DeckPlayer* deck : allDecks()) deck->stop();
}

void JingleBank::fadeAll() {
    const double seconds = fadeTime();
    for (DeckPlayer* deck : allDecks())
        if (deck->state() == DeckPlayer::State::playing) deck->fadeOutAndFinish(seconds);
}

// Frees the orphans that have finished for reuse. Those still active keep their order, oldest
// first, which park() relies on when it drops one.
void JingleBank::recycleOrphans() {
    std::vector<Orphan> keep;
    for (const Orphan& orphan : orphanList) {
        if (orphan.deck->isActive()) {
            keep.push_back(orphan);
            continue;
        }
        orphan.deck->eject();
        spareDecks.push_back(orphan.deck);
    }
    orphanList.swap(keep);
}

DeckPlayer* JingleBank::makeDeck() {
    if (!spareDecks.empty()) {
        DeckPlayer* deck = spareDecks.back();
        spareDecks.pop_back();
        return deck;
    }
    // Only a deck made here is announced through `deckCreated`; the decks from the constructor and
    // reused spares are not.
    DeckPlayer* deck = newDeck(QStringLiteral("Jingle"));
    if (deckCreated) deckCreated(*deck);
    return deck;
}

// Takes a deck away from a pad, which must be given another one right after, or the deck would
// have two users. A silent deck becomes a spare; a sounding one plays on as an orphan that
// remembers its page and pad.
void JingleBank::park(DeckPlayer& deck, int page, int index) {
    if (!deck.isActive()) {
        deck.eject();
        spareDecks.push_back(&deck);
        return;
    }
    orphanList.push_back({&deck, page, index});
    if (int(orphanList.size()) > maxOrphans) {
        // Each call adds at most one orphan, so removing the oldest restores the limit. It leaves
        // the list before drop() destroys it, so no pointer to it remains there.
        DeckPlayer* oldest = orphanList.front().deck;
        orphanList.erase(orphanList.begin());
        oldest->stop();
        drop(*oldest);
    }
}

// Puts a stored configuration on a pad of the page on view. The new request number comes first, so
// that older reads for the pad lose their say even when nothing has to be loaded.
void JingleBank::apply(const JingleSlotConfig& config, JingleSlot& pad, int page) {
    pad.setColorIndex(config.colorIndex);
    pad.setMode(config.mode);
    DeckPlayer& deck = pad.deck();
    const quint64 request = ++padRequests[size_t(pad.index())];
    pad.setAwaitedURL(std::nullopt);
    if (!config.url) {
        deck.eject();
        pad.setTitle(config.title);
        return;
    }
    if (deck.item() && deck.item()->url == *config.url) {
        pad.setTitle(config.title); // the same file: a sounding pad plays on
        return;
    }
    deck.eject();
    pad.setTitle(config.title);
    // Until the deck is loaded the pad reports this file as its own, so a save or page switch in
    // the meantime does not lose it.
    pad.setAwaitedURL(config.url);
    const quint64 pageID = pageIDs.value(page);
    const int index = pad.index();
    DeckPlayer* intended = &deck;
    std::weak_ptr<bool> living = alive;
    makeItem(*config.url, [this, living, pageID, index, intended, request](const std::optional<PlaylistItem>& item) {
        // A file that cannot be read stays the pad's file: it may be back by the next start.
        if (living.expired() || !item) return;
        // Only while its page is on view, the pad holds the same deck and no newer
        // read or assignment was asked for the pad since.
        if (pageIndex(pageID) != pageOnView || &slot(index).deck() != intended ||
            padRequests[size_t(index)] != request)
            return;
        slot(index).setAwaitedURL(std::nullopt);
        (void)intended->load(*item);
    });
}

// ---- pages --------------------------------------------------------------------------

JingleBank::Page JingleBank::padConfigs() const {
    Page configs;
    configs.reserve(slotCount);
    for (const auto& pad : slotList) configs.append(pad->config());
    return configs;
}

QString JingleBank::defaultPageName(int number) const { return L("Pagina %1").arg(number); }

int JingleBank::pageIndex(quint64 id) const { return int(pageIDs.indexOf(id)); }

// The signal goes out only when the number changes. In switchPage() that is before the pads are
// filled; `changed` follows once they are.
void JingleBank::setCurrentPage(int page) {
    if (pageOnView == page) return;
    pageOnView = page;
    emit currentPageChanged();
}

// Tells the listeners and then asks for a save. restore() emits only `changed`, so loading pages
// does not by itself trigger a save.
void JingleBank::changedAndSave() {
    emit changed();
    if (onChange) onChange();
}

void JingleBank::switchPage(int page) {
    if (page == pageOnView || page < 0 || page >= stored.size()) return;
    stored[pageOnView] = padConfigs();
    // Done before the pads look for their orphans: a jingle that ended while its page was away is
    // recycled, and its pad loads the file afresh.
    recycleOrphans();
    const int old = pageOnView;
    setCurrentPage(page);
    const Page& configs = stored[page];
    for (const auto& padOwner : slotList) {
        JingleSlot& pad = *padOwner;
        const int i = pad.index();
        const JingleSlotConfig config = configs.value(i, JingleSlotConfig{});
        auto orphan = std::find_if(orphanList.begin(), orphanList.end(),
                                   [&](const Orphan& o) { return o.page == page && o.index == i; });
        // A file assigned to the pad while its page was away wins: the old sound plays
        // out where it is and no longer belongs to the pad.
        if (orphan != orphanList.end() && orphan->deck->item() && config.url &&
            orphan->deck->item()->url != *config.url) {
            // Page -1 matches no page, so no pad claims this deck again; it is recycled at a later
            // switch once it is silent.
            orphan->page = -1;
            orphan = orphanList.end();
        }
        if (orphan != orphanList.end()) {
            // The returning deck leaves the orphan list before the pad's present deck is parked.
            // Otherwise a full list could drop the very deck that is coming back, and parking
            // would invalidate the iterator.
            DeckPlayer* returning = orphan->deck;
            orphanList.erase(orphan);
            ++padRequests[size_t(i)];
            pad.setAwaitedURL(std::nullopt);
            park(pad.deck(), old, i);
            pad.attach(*returning);
            pad.setColorIndex(config.colorIndex);
            pad.setMode(config.mode);
            pad.setTitle(config.title);
            continue;
        }
        // Only a sounding deck is exchanged; a silent one stays on the pad and is refilled by
        // apply().
        if (pad.deck().isActive()) {
            park(pad.deck(), old, i);
            pad.attach(*makeDeck());
        }
        apply(config, pad, page);
    }
    changedAndSave();
}

void JingleBank::addPage() {
    if (stored.size() >= maxPages) return;
    stored.append(emptyPage());
    pageIDs.append(nextPageID++);
    names.append(defaultPageName(int(stored.size())));
    emit pageNamesChanged();
    changedAndSave();
}

void JingleBank::renamePage(int index, const QString& name) {
    if (index < 0 || index >= names.size()) return;
    names[index] = name.isEmpty() ? defaultPageName(index + 1) : name;
    emit pageNamesChanged();
    changedAndSave();
}

// The last page cannot be removed. A page on view is left first, which also parks its sounding
// decks. For page 0 the view goes to page 1, which becomes page 0 again below.
void JingleBank::removePage(int index) {
    if (stored.size() <= 1 || index < 0 || index >= stored.size()) return;
    if (index == pageOnView) switchPage(index == 0 ? 1 : index - 1);
    stored[pageOnView] = padConfigs();
    stored.removeAt(index);
    names.removeAt(index);
    pageIDs.removeAt(index);
    // Sounds of the removed page play out without a pad to return to. Orphans of later pages move
    // down with them: after removing page 1, those of page 3 belong to page 2.
    for (Orphan& orphan : orphanList) {
        if (orphan.page == index) orphan.page = -1;
        else if (orphan.page > index) --orphan.page;
    }
    if (index < pageOnView) {
        // Only the number shifts; the same page stays on view, so the pads are not reloaded.
        pageOnView -= 1;
        emit currentPageChanged();
    }
    emit pageNamesChanged();
    changedAndSave();
}

// The stored entry of the page on view can be out of date, so the copy takes that page from the
// pads.
QList<JingleBank::Page> JingleBank::allPages() const {
    QList<Page> copy = stored;
    if (pageOnView >= 0 && pageOnView < copy.size()) copy[pageOnView] = padConfigs();
    return copy;
}

// An empty list changes nothing, and pages beyond the maximum are cut off. All pages get new ids,
// so reads started for the former pages no longer find theirs.
void JingleBank::restorePages(const QList<Page>& pages, const std::optional<QStringList>& givenNames, qint64 current) {
    if (pages.isEmpty()) return;
    stored = pages.mid(0, maxPages);
    pageIDs.clear();
    names.clear();
    for (int i = 0; i < stored.size(); ++i) {
        pageIDs.append(nextPageID++);
        const bool named = givenNames && i < givenNames->size() && !givenNames->at(i).isEmpty();
        names.append(named ? givenNames->at(i) : defaultPageName(i + 1));
    }
    // The stored page number comes from a file: any number lands on a page that exists.
    const qint64 last = stored.size() - 1;
    // Clamped in 64 bits before narrowing to int: with 3 pages, 7 becomes 2 and -4 becomes 0.
    setCurrentPage(int(std::min(last, std::max<qint64>(current, 0))));
    emit pageNamesChanged();
    restore(stored[pageOnView]);
}

// Pads beyond the end of a short page keep what they have, and entries beyond the last pad are
// ignored.
void JingleBank::restore(const Page& configs) {
    if (stored.size() == 1) stored[0] = configs;
    for (int i = 0; i < std::min<int>(int(configs.size()), slotCount); ++i) apply(configs[i], slot(i), pageOnView);
    emit changed();
}

// ---- layouts ------------------------------------------------------------------------

const QList<JingleBank::Layout>& JingleBank::buttonChoices() {
    static const QList<Layout> choices{{8, 4, 2},  {8, 8, 1},  {12, 4, 3}, {12, 6, 2}, {16, 4, 4}, {16, 8, 2},
                                       {20, 5, 4}, {24, 6, 4}, {24, 8, 3}, {30, 6, 5}, {32, 8, 4}, {40, 8, 5}};
    return choices;
}

std::optional<JingleBank::Layout> JingleBank::layout(const QString& key) {
    for (const Layout& choice : buttonChoices())
        if (choice.id() == key) return choice;
    return std::nullopt;
}

// The first match wins, so the order of the choices matters: 8 gives the first of its two grids.
// An unmatched count gives the last choice.
JingleBank::Layout JingleBank::layout(qint64 count) {
    for (const Layout& choice : buttonChoices())
        if (choice.count == count) return choice;
    return buttonChoices().back();
}

JingleBank::Layout JingleBank::buttonLayout() const { return layout(chosenLayout).value_or(buttonChoices().back()); }

// Read from the settings at each use, so a changed fade time applies to the next fade.
double JingleBank::fadeTime() { return Settings::number(Keys::fade, 1.0); }

} // namespace vorn
