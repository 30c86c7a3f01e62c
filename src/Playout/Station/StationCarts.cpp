#include "Playout/Station/Station.h"

#include "Core/AppLanguage.h"
#include "Core/FileFolders.h"
#include "Core/MainThread.h"
#include "Core/Settings.h"
#include "Library/PlaylistItemFactory.h"

#include <QApplication>
#include <QFileDialog>
#include <QStringList>
#include <algorithm>

namespace vorn {

void Station::prepareDeck(DeckPlayer& deck) const {
    if (options.offline) deck.setRendersOffline(true);
    deck.setTimerFactory(options.timers);
}

std::vector<DeckPlayer*> Station::jingleDecks() const {
    if (!bank) return {};
    return bank->allDecks();
}

void Station::installJingleCallbacks() {
    std::weak_ptr<bool> living = alive;
    auto padFinished = [this, living](DeckPlayer& d) {
        if (!living.expired()) endPFLIfNeeded(d);
    };
    for (DeckPlayer* deck : bank->allDecks()) deck->onFinished = padFinished;
    bank->deckCreated = [padFinished](DeckPlayer& d) { d.onFinished = padFinished; };
    bank->willPlay = [this, living](DeckPlayer& d) {
        if (!living.expired()) padWillPlay(d);
    };
    // A deck pushed out of a full orphan list is destroyed: it must not stay the
    // PFL source.
    bank->deckDropped = [this, living](DeckPlayer& d) {
        if (!living.expired() && pflSourceDeck == &d) stopPFL();
    };
}

// ---- carts ---------------------------------------------------------------------------

void Station::loadCart(DeckPlayer& deck, const QUrl& url) {
    if (deck.isActive()) return; // a sounding cart is never replaced
    std::weak_ptr<bool> living = alive;
    DeckPlayer* cartDeck = &deck;
    PlaylistItemFactory::make(url).then([this, living, cartDeck](std::optional<PlaylistItem> item) {
        if (!item) return;
        MainThread::post([this, living, cartDeck, made = std::move(*item)] {
            if (living.expired()) return;
            // Started while the file was being read: what sounds keeps its item.
            if (cartDeck->isActive()) return;
            (void)cartDeck->load(made);
            scheduleSave();
        });
    });
}

QString Station::audioFileFilter() {
    QStringList patterns;
    for (const QString& extension : PlaylistItem::audioExtensions()) patterns << QStringLiteral("*.") + extension;
    patterns.sort();
    return L("Audiobestanden") + QStringLiteral(" (") + patterns.join(QLatin1Char(' ')) + QStringLiteral(")");
}

void Station::chooseCartFile(DeckPlayer& deck) {
    if (!qobject_cast<QApplication*>(QCoreApplication::instance())) return;
    const QUrl url = QFileDialog::getOpenFileUrl(nullptr, L("Kies een audiobestand voor %1").arg(deck.name()),
                                                 QUrl::fromLocalFile(FileFolders::start(FileFolders::audio)),
                                                 audioFileFilter());
    if (url.isEmpty()) return;
    FileFolders::remember(FileFolders::audio, url.toLocalFile());
    loadCart(deck, url);
}

void Station::fadeOutCarts() {
    for (const auto& deck : cartDecks)
        if (deck->state() == DeckPlayer::State::playing) fadeOut(*deck);
}

std::optional<BusID> Station::busID(const DeckPlayer& deck) const {
    if (&deck == deckA.get()) return BusID::playerA;
    if (&deck == deckB.get()) return BusID::playerB;
    for (size_t n = 0; n < cartDecks.size(); ++n)
        if (cartDecks[n].get() == &deck) return cartBuses()[n];
    for (const DeckPlayer* pad : jingleDecks())
        if (pad == &deck) return BusID::jingles;
    return std::nullopt;
}

// ---- pre-fade listening ------------------------------------------------------------------

void Station::stopPFL() {
    if (!pflSourceDeck) return;
    endPFLSteps();
}

void Station::endPFLSteps() {
    if (pflSourceDeck && pflSourceDeck->isPFL()) {
        pflSourceDeck->setIsPFL(false);
        pflSourceDeck->stop(); // back at its cue-in, ready
    }
    // Also a copy whose file is still opening: its queued play would otherwise
    // start it after its PFL has ended.
    if (pflDeck->item()) pflDeck->eject();
    statusSignal.notify();
    pflSourceDeck = nullptr;
}

void Station::playPFLCopy(const PlaylistItem& item, double position) {
    (void)pflDeck->load(item); // a copy that cannot load stays silent; PFL still counts as on
    pflDeck->seek(position);
    pflDeck->play(0);
}

void Station::togglePFL(DeckPlayer& deck) {
    if (pflSourceDeck == &deck) {
        endPFLSteps();
        return;
    }
    stopPFL();
    if (!deck.item()) return;
    const auto bus = busID(deck);
    if (!bus) return; // preview decks and the PFL deck itself
    const DeckPlayer::State state = deck.state();
    bool padBusy = false;
    if (*bus == BusID::jingles) {
        const auto decks = jingleDecks();
        padBusy = std::any_of(decks.begin(), decks.end(), [&](const DeckPlayer* other) {
            return other != &deck && other->state() == DeckPlayer::State::playing && !other->isPFL();
        });
    }
    const PFLTarget target = pflTargetTable.value(*bus, PFLTarget::pflOutput);
    if (target == PFLTarget::playerOutput && state != DeckPlayer::State::playing && !padBusy) {
        deck.setIsPFL(true);
        deck.play(0);
    } else {
        // The deck itself is left alone: an item on air keeps playing on air while
        // the presenter hears the copy from the same point.
        const double position = deck.isActive() ? deck.livePosition() : deck.item()->cueIn;
        playPFLCopy(*deck.item(), position);
    }
    statusSignal.notify();
    pflSourceDeck = &deck;
}

bool Station::endPFLIfNeeded(DeckPlayer& deck) {
    const bool wasPFL = deck.isPFL();
    if (wasPFL) {
        deck.setIsPFL(false);
        if (pflSourceDeck == &deck) {
            statusSignal.notify();
            pflSourceDeck = nullptr;
        }
    }
    return wasPFL;
}

void Station::movePFLToPFLOutput(DeckPlayer& deck) {
    if (!deck.item()) {
        stopPFL();
        return;
    }
    const double position = deck.livePosition();
    const PlaylistItem item = *deck.item();
    deck.setIsPFL(false);
    deck.stop();
    playPFLCopy(item, position);
    statusSignal.notify();
    pflSourceDeck = &deck;
}

void Station::padWillPlay(DeckPlayer& deck) {
    if (!pflSourceDeck) return;
    if (pflSourceDeck == &deck) {
        stopPFL(); // pressing the pad being pre-listened ends its PFL before the press acts
        return;
    }
    // The pre-listened pad leaves the jingles bus before another pad sounds on it.
    if (pflSourceDeck->isPFL() && busID(*pflSourceDeck) == BusID::jingles) movePFLToPFLOutput(*pflSourceDeck);
}

void Station::setPFLTarget(PFLTarget target, BusID bus) {
    // A running PFL of that bus ends rather than jumping to the new target.
    if (pflSourceDeck && busID(*pflSourceDeck) == bus) stopPFL();
    pflTargetTable[bus] = target;
    Settings::setJson(Keys::pflTargets, QJsonDocument(BusRoute::pflTargetsToJson(pflTargetTable)));
    emit pflTargetsChanged();
}

} // namespace vorn
