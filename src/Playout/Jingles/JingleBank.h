#pragma once

#include "Audio/Decks/DeckPlayer.h"
#include "Audio/Buses/OutputBus.h"
#include "Playout/Jingles/JingleSlot.h"
#include "Playout/Jingles/JingleSlotConfig.h"

#include <QList>
#include <QObject>
#include <QString>
#include <QStringList>
#include <QUrl>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

namespace vorn {

// The paged grid of instant-play pads: always 40 pads, each with its own deck on
// the jingles bus, and up to 8 pages of stored pad configurations of which the page
// on view is loaded onto the pads. Decks still sounding when their page is left
// play on as orphans and return to their pad when the page is shown again.
//
// Main thread only. Only the reading of files into items runs in the background;
// its results come back on the main thread and are dropped when they no longer fit.
class JingleBank : public QObject {
    Q_OBJECT
public:
    struct Layout {
        int count = 40;
        int cols = 8;
        int rows = 5;
        QString id() const; // cols "x" rows, as stored
        bool operator==(const Layout&) const = default;
    };
    struct Orphan {
        DeckPlayer* deck = nullptr;
        int page = 0; // −1: its page was removed
        int index = 0;
    };
    using Page = QList<JingleSlotConfig>;

    struct Keys {
        static inline const QString layout = QStringLiteral("jingles.layout");
        static inline const QString buttons = QStringLiteral("jingles.buttons");
        static inline const QString fade = QStringLiteral("jingleFade");
    };
    static constexpr int slotCount = 40;
    static constexpr int maxPages = 8;
    static constexpr int maxOrphans = 24;

    // `prepareDeck` is run on every deck the bank makes, before anything else sees
    // it (the station's offline rendering and timer source).
    explicit JingleBank(OutputBus& bus, std::function<void(DeckPlayer&)> prepareDeck = {});
    ~JingleBank() override;

    const QString& layoutID() const { return chosenLayout; }
    void setLayoutID(const QString& id);
    OutputBus& bus() const { return outputBus; }
    JingleSlot& slot(int index) const { return *slotList.at(size_t(index)); }
    std::function<void()> onChange;
    std::function<void(DeckPlayer&)> deckCreated;
    int currentPage() const { return pageOnView; }
    const QStringList& pageNames() const { return names; }
    const QList<Page>& pages() const { return stored; }
    const std::vector<Orphan>& orphans() const { return orphanList; }
    const std::vector<DeckPlayer*>& spare() const { return spareDecks; }
    std::function<void(DeckPlayer&)> willPlay;
    // Called with a deck pushed out of a full orphan list, just before it is destroyed.
    std::function<void(DeckPlayer&)> deckDropped;

    // The pads' decks in pad order, then the orphans' decks in list order.
    std::vector<DeckPlayer*> allDecks() const;

    // ---- pads and decks (indexes of pads on the page on view) ----------------------
    void press(int index);
    void fadeOut(int index);
    void assign(const QUrl& url, int index);
    void clear(int index);
    void stopAll();
    void fadeAll();
    void recycleOrphans();

    // ---- pages ------------------------------------------------------------------------
    void switchPage(int page);
    void addPage();
    void renamePage(int index, const QString& name);
    void removePage(int index);
    QList<Page> allPages() const;
    void restorePages(const QList<Page>& pages, const std::optional<QStringList>& names, qint64 current);
    void restore(const Page& configs);

    // ---- layouts ----------------------------------------------------------------------
    Layout buttonLayout() const;
    static const QList<Layout>& buttonChoices();
    static std::optional<Layout> layout(const QString& key);
    static Layout layout(qint64 count);
    static double fadeTime();

signals:
    void changed(); // the bank as a whole: pads assigned or cleared, pages changed
    void layoutIDChanged();
    void currentPageChanged();
    void pageNamesChanged();

private:
    DeckPlayer* makeDeck();
    void park(DeckPlayer& deck, int page, int index);
    void apply(const JingleSlotConfig& config, JingleSlot& pad, int page);

    DeckPlayer* newDeck(const QString& name);
    void drop(DeckPlayer& deck);
    Page padConfigs() const;
    QString defaultPageName(int number) const;
    void setCurrentPage(int page);
    int pageIndex(quint64 id) const;
    void changedAndSave();

    QString chosenLayout;
    OutputBus& outputBus;
    std::vector<std::unique_ptr<JingleSlot>> slotList;
    int pageOnView = 0;
    QStringList names;
    QList<Page> stored;
    std::vector<Orphan> orphanList;
    std::vector<DeckPlayer*> spareDecks;

    std::function<void(DeckPlayer&)> prepare;
    std::vector<std::unique_ptr<DeckPlayer>> ownedDecks;
    // A page keeps its identity while pages before it are removed, so a file read
    // in the background finds the page it was meant for.
    QList<quint64> pageIDs;
    quint64 nextPageID = 1;
    // Per pad, the newest background read that may still land on it.
    std::vector<quint64> padRequests;
    std::shared_ptr<bool> alive = std::make_shared<bool>(true);
};

} // namespace vorn
