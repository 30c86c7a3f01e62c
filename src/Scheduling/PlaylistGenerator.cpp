/*
 * Fills one or more hours from a clock by picking a library track for each slot in turn and giving
 * it a start time. generate() builds one State, asks it for a pick with pickMusic or pickCategory,
 * and hands that pick to use() before asking again, because later picks are judged against the
 * uses recorded there. State measures time in seconds from now, so past plays are negative and
 * planned tracks share the scale of new picks. Music passes through criteria that loosen step by
 * step, while category tracks are ranked by how long ago they were used. The match functions
 * answer for a slot without a State.
 */
#include "Scheduling/PlaylistGenerator.h"

#include "Core/AppLanguage.h"
#include "Core/Clock.h"
#include "Core/TextTools.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <limits>
#include <string_view>
#include <unordered_map>

namespace vorn {

namespace {

// A use that never happened, for the ranking.
constexpr double neverUsed = -1e12;
// Marks an artist or title without a known use. Subtracting it from a time gives plus infinity, so
// any separation is met. The ranking swaps it for the finite neverUsed, since adding a random
// amount to minus infinity would leave all such songs equal.
constexpr double absent = -std::numeric_limits<double>::infinity();
constexpr double rankingSpread = 600; // seconds of randomness between songs
constexpr double categorySpread = 60;

// The relaxation ladder: which criteria each step keeps, and its note.
struct Step {
    // A true flag means that passes() still enforces the criterion in this step.
    bool artistSep, titleSep, lastPlayed, tempo, year;
    const char* note;
};
// Order matters: pickMusic stops at the first step that yields a candidate, so criteria nearer the
// top are given up sooner. Genre and the ban on songs already used have no flag here and hold in
// every step. The first step has no note, because nothing was loosened.
constexpr std::array<Step, 6> ladder{{
    {true, true, true, true, true, nullptr},
    {false, true, true, true, true, "artiestscheiding losgelaten"},
    {false, false, true, true, true, "titelscheiding losgelaten"},
    {false, false, false, true, true, "laatst gespeeld losgelaten"},
    {false, false, false, false, true, "tempo losgelaten"},
    {false, false, false, false, false, "tempo en jaar losgelaten"},
}};

using Words = std::vector<QByteArray>;

Words words(const QByteArray& key) {
    Words result;
    for (const QByteArray& word : key.split(' '))
        if (!word.isEmpty()) result.push_back(word);
    return result;
}

QByteArray trackKey(std::string_view utf8) {
    QByteArray key;
    LibraryTrack::appendMatchKey(utf8, key);
    return key;
}

// The separator keeps the two parts apart: without it, artist “ab” with title “c” and artist “a”
// with title “bc” would share a key. Equal titles by different artists thus count as different
// songs.
QByteArray titleKey(const QByteArray& artistKey, const QByteArray& title) {
    return artistKey + '\x01' + title;
}

// The slot's genres as words; a genre whose key is empty has none and accepts nothing.
std::vector<Words> slotGenres(const ClockSlot& slot) {
    std::vector<Words> genres;
    for (const QString& genre : slot.genres) genres.push_back(words(TextTools::key(genre).toUtf8()));
    return genres;
}

// A track is accepted when one of the slot's genres has words and all of them are
// among the track's words; a slot without genres accepts every track.
bool genresAccept(const std::vector<Words>& genres, const Words& trackWords) {
    if (genres.empty()) return true;
    if (trackWords.empty()) return false;
    for (const Words& genre : genres) {
        // Without this skip, all_of over no words would be true and the genre would accept every
        // track that has words.
        if (genre.empty()) continue;
        // Word order and extra words do not matter: “pop rock” accepts a track marked “rock 80s
        // pop” but not one marked “rock”.
        const bool all = std::all_of(genre.begin(), genre.end(), [&](const QByteArray& word) {
            return std::find(trackWords.begin(), trackWords.end(), word) != trackWords.end();
        });
        if (all) return true;
    }
    return false;
}

// Both bounds are inclusive and either may be absent. A track without a year passes only when the
// slot sets no bound at all.
bool yearAccepted(std::optional<int> year, const ClockSlot& slot) {
    if (!slot.yearFrom && !slot.yearTo) return true;
    if (!year) return false;
    if (slot.yearFrom && *year < *slot.yearFrom) return false;
    if (slot.yearTo && *year > *slot.yearTo) return false;
    return true;
}

// With a band set, a track of unknown tempo is refused.
bool tempoAccepted(std::optional<double> bpm, const std::optional<BPMRange>& band) {
    return !band || (bpm && band->contains(*bpm));
}

bool usable(const LibraryTrack& track) {
    // The finite check also protects the running times in generate(), which add up these
    // durations.
    return !track.missing() && std::isfinite(track.duration()) && track.duration() > 1;
}

} // namespace

double GeneratorResult::duration() const {
    if (entries.isEmpty()) return 0;
    // Starts count from the beginning of the result, so the end of the last entry is the total
    // length.
    return entries.last().start + entries.last().track.duration();
}

PlaylistGenerator::RandomSource PlaylistGenerator::systemRandom() {
    std::random_device entropy;
    std::seed_seq seed{entropy(), entropy(), entropy(), entropy()};
    return RandomSource(seed);
}

bool PlaylistGenerator::genreMatches(const LibraryTrack& track, const ClockSlot& slot) {
    return genresAccept(slotGenres(slot), words(trackKey(track.bytes(LibraryTrack::Text::genre))));
}

bool PlaylistGenerator::yearMatches(const LibraryTrack& track, const ClockSlot& slot) {
    return yearAccepted(track.yearValue(), slot);
}

// Shown beside every slot and counted again on every draw of the clock editor, so it has
// to stay well inside a frame on a large library: a library holds few distinct genre and
// year texts, so each is read once per count.
int PlaylistGenerator::matchCount(const ClockSlot& slot, const QList<LibraryTrack>& library) {
    int count = 0;
    if (slot.kind == ClockSlot::Kind::category) {
        // Categories are compared in lower case, as the keys of the category pools are.
        const QString category = slot.category.toLower();
        for (const LibraryTrack& track : library)
            if (!track.missing() && track.category().toLower() == category) ++count;
        return count;
    }
    const std::vector<Words> genres = slotGenres(slot);
    const auto band = slot.bpmRange();
    const bool yearBounded = slot.yearFrom || slot.yearTo;
    // The keys are views of the tracks' own text, not copies, so both maps may live no longer than
    // this pass over the library.
    std::unordered_map<std::string_view, bool> genreAccepted;
    std::unordered_map<std::string_view, bool> yearTexts;
    for (const LibraryTrack& track : library) {
        // A track with a category never counts as music; the State constructor divides the library
        // the same way.
        if (track.missing() || !track.isEmpty(LibraryTrack::Text::category)) continue;
        if (!tempoAccepted(track.bpm(), band)) continue;
        if (yearBounded) {
            const auto [year, added] = yearTexts.try_emplace(track.bytes(LibraryTrack::Text::year), false);
            // try_emplace reports an addition only for a text not met before, so the false
            // placeholder is replaced here once and later tracks with the same text reuse the
            // verdict.
            if (added) year->second = yearAccepted(track.yearValue(), slot);
            if (!year->second) continue;
        }
        if (!genres.empty()) {
            const std::string_view text = track.bytes(LibraryTrack::Text::genre);
            const auto [genre, added] = genreAccepted.try_emplace(text, false);
            if (added) genre->second = genresAccept(genres, words(trackKey(text)));
            if (!genre->second) continue;
        }
        ++count;
    }
    return count;
}

// ---- the working state -------------------------------------------------------------

struct PlaylistGenerator::State::Criteria {
    // Indexed by Song::genre, so it needs one element for each entry of genreWords.
    std::vector<char> genreAccepted; // per genre text of the pool
    std::optional<BPMRange> band;
    std::optional<double> notPlayedSeconds;
    // A reference: the criteria must not outlive the slot they were made from.
    const ClockSlot& slot;
};

PlaylistGenerator::State::State(const QList<LibraryTrack>& library, const GeneratorSettings& settings,
                                const QList<ScheduledTrack>& scheduled, RandomSource& random)
    : settings(settings), random(random), now(double(Clock::now().toMSecsSinceEpoch()) / 1000.0) {
    musicPool.reserve(size_t(library.size()));
    artists.reserve(library.size());
    titles.reserve(library.size());
    for (const LibraryTrack& track : library) {
        if (!usable(track)) continue;
        if (!track.isEmpty(LibraryTrack::Text::category)) {
            categoryPools[track.category().toLower()].append(track);
            // Played an hour ago becomes -3600, which makes it comparable with planned offsets and
            // with the times passed to use().
            if (track.lastPlayed()) pathLastUse[track.path()] = *track.lastPlayed() - now;
            continue;
        }
        // Music has to be longer than 30 seconds; the category tracks above need only the one
        // second that usable() asks.
        if (!(track.duration() > 30)) continue;
        Song song;
        song.track = track;
        const QByteArray artist = trackKey(track.bytes(LibraryTrack::Text::artist));
        if (!artist.isEmpty()) song.artist = artistIndex(artist);
        song.title = titleIndex(titleKey(artist, trackKey(track.bytes(LibraryTrack::Text::title))));
        song.genre = genreIndex(track.bytes(LibraryTrack::Text::genre));
        song.year = track.yearValue();
        song.bpm = track.bpm();
        song.lastPlayed = track.lastPlayed();
        if (song.lastPlayed) {
            const double moment = *song.lastPlayed - now;
            if (song.artist >= 0)
                artistLast[size_t(song.artist)] = std::max(artistLast[size_t(song.artist)], moment);
            // Several recordings can share one title key; the latest play among them counts for
            // all.
            titleLast[size_t(song.title)] = std::max(titleLast[size_t(song.title)], moment);
        }
        musicPool.push_back(std::move(song));
    }
    QSet<QByteArray> plannedPaths;
    for (const ScheduledTrack& planned : scheduled) plannedPaths.insert(planned.path.toUtf8());
    if (!plannedPaths.isEmpty())
        for (Song& song : musicPool) {
            const std::string_view path = song.track.bytes(LibraryTrack::Text::path);
            // The lookup wraps the path's bytes without copying them, which is enough because the
            // temporary key is gone before the path can change.
            song.used = plannedPaths.contains(QByteArray::fromRawData(path.data(), qsizetype(path.size())));
        }
    for (const ScheduledTrack& planned : scheduled) {
        usedPaths.insert(planned.path);
        const QByteArray artist = TextTools::key(planned.artist).toUtf8();
        if (!artist.isEmpty()) {
            // artistIndex may grow artistLast, and does so before this reference is taken. Another
            // call to it while the reference is in use could leave the reference dangling.
            double& last = artistLast[size_t(artistIndex(artist))];
            last = std::max(last, planned.offset);
        }
        double& title =
            titleLast[size_t(titleIndex(titleKey(artist, TextTools::key(planned.title).toUtf8())))];
        title = std::max(title, planned.offset);
        const auto path = pathLastUse.find(planned.path);
        // A planned path is recorded even when the library has no such category track; otherwise
        // the later of the two uses wins.
        if (path == pathLastUse.end()) pathLastUse.insert(planned.path, planned.offset);
        else *path = std::max(*path, planned.offset);
    }
}

int PlaylistGenerator::State::artistIndex(const QByteArray& key) {
    const auto found = artists.constFind(key);
    if (found != artists.constEnd()) return *found;
    // The map's value is the position in artistLast, so the two must grow together; titleIndex
    // keeps the same rule with titleLast.
    artistLast.push_back(absent);
    return artists[key] = int(artistLast.size() - 1);
}

int PlaylistGenerator::State::genreIndex(std::string_view genre) {
    // Borrowed bytes serve for the lookup alone. The key stored below is a real copy, since the
    // map outlives the view.
    const QByteArray text = QByteArray::fromRawData(genre.data(), qsizetype(genre.size()));
    const auto found = genres.constFind(text);
    if (found != genres.constEnd()) return *found;
    genreWords.push_back(words(trackKey(genre)));
    return genres[QByteArray(genre.data(), qsizetype(genre.size()))] = int(genreWords.size() - 1);
}

int PlaylistGenerator::State::titleIndex(const QByteArray& key) {
    const auto found = titles.constFind(key);
    if (found != titles.constEnd()) return *found;
    titleLast.push_back(absent);
    return titles[key] = int(titleLast.size() - 1);
}

// Uniform on the closed interval 0…upper: 53 random bits over 2^53 − 1.
double PlaylistGenerator::State::uniform(double upper) {
    constexpr double largest = double((uint64_t(1) << 53) - 1);
    return double(random() >> 11) / largest * upper;
}

// Tells whether a song may be played at `at` under one step of the ladder. The comparisons are
// written as a negated >=, so a value that is not a number counts as refused.
bool PlaylistGenerator::State::passes(const Song& song, const Criteria& criteria, double at, int step) const {
    const Step& rules = ladder[size_t(step)];
    if (song.used) return false;
    if (!criteria.genreAccepted[size_t(song.genre)]) return false;
    if (rules.year && !yearAccepted(song.year, criteria.slot)) return false;
    // A song with no recorded play passes, as does a slot without a limit.
    if (rules.lastPlayed && criteria.notPlayedSeconds && song.lastPlayed &&
        !(now - *song.lastPlayed >= *criteria.notPlayedSeconds))
        return false;
    if (rules.tempo && !tempoAccepted(song.bpm, criteria.band)) return false;
    // The setting is in minutes: with 60, an artist last used at 1800 is refused at 4500, because
    // 2700 is less than 3600. A use planned after `at` gives a negative difference and refuses
    // too. A negative index means no artist, and nothing to separate.
    if (rules.artistSep && song.artist >= 0 &&
        !(at - artistLast[size_t(song.artist)] >= settings.artistSep * 60))
        return false;
    // This setting is in hours, unlike the artist's.
    if (rules.titleSep && !(at - titleLast[size_t(song.title)] >= settings.titleSep * 3600)) return false;
    return true;
}

double PlaylistGenerator::State::lastUse(const Song& song) const {
    const double a = song.artist >= 0 && artistLast[size_t(song.artist)] != absent
                         ? artistLast[size_t(song.artist)]
                         : neverUsed;
    const double t = titleLast[size_t(song.title)] != absent ? titleLast[size_t(song.title)] : neverUsed;
    // Lower means longer unused. A more recent use of the artist pulls the value a quarter of the
    // way towards it: title at -40000 and artist at -4000 give -31000. A new title by a recently
    // heard artist so ranks behind songs whose artist is unused too, yet far ahead of played
    // titles.
    return std::max(t, 0.25 * a + 0.75 * t);
}

// Needs at least one candidate: with none, the index range below would wrap around and the fitting
// branch would read past the end.
int PlaylistGenerator::State::choose(const std::vector<int>& candidates, std::optional<double> fitTo) {
    struct Ranked {
        double value;
        size_t order; // the candidate's place: equal values keep it (a stable sort)
        int song;
    };
    std::vector<Ranked> ranked;
    ranked.reserve(candidates.size());
    for (size_t i = 0; i < candidates.size(); ++i)
        ranked.push_back(
            {lastUse(musicPool[size_t(candidates[i])]) + uniform(rankingSpread), i, candidates[i]});
    const size_t n = ranked.size();
    // Sets how many of the longest unused songs stay in play. With a length to fit it is half of
    // them, so 12 give 6; otherwise a quarter from 20 upwards, so 40 give 10, and at most five
    // below that.
    const size_t look = fitTo ? std::max<size_t>(1, n / 2) : (n >= 20 ? n / 4 : std::min<size_t>(n, 5));
    std::partial_sort(ranked.begin(), ranked.begin() + ptrdiff_t(look), ranked.end(),
                      [](const Ranked& a, const Ranked& b) {
                          // partial_sort is not stable, hence the explicit tie on the original
                          // place.
                          return a.value < b.value || (a.value == b.value && a.order < b.order);
                      });
    if (!fitTo) return ranked[std::uniform_int_distribution<size_t>(0, look - 1)(random)].song;
    size_t best = 0;
    for (size_t i = 1; i < look; ++i) {
        const auto distance = [&](size_t k) {
            return std::fabs(musicPool[size_t(ranked[k].song)].track.duration() - *fitTo);
        };
        // The strict comparison lets the longer unused song win when two are equally close.
        if (distance(i) < distance(best)) best = i;
    }
    return ranked[best].song;
}

// Picks a song for a music slot. The result points into musicPool, so the pool must not grow while
// a pick is held. Nothing is marked as used here; that is left to use().
std::optional<PlaylistGenerator::State::Pick>
PlaylistGenerator::State::pickMusic(const ClockSlot& slot, double at, std::optional<double> fitTo) {
    std::optional<double> notPlayed;
    // Three days become 259200 seconds; a value below 1 sets no limit.
    if (slot.notPlayedDays && *slot.notPlayedDays >= 1) notPlayed = double(*slot.notPlayedDays) * 86400;
    const std::vector<Words> wanted = slotGenres(slot);
    std::vector<char> genreAccepted;
    genreAccepted.reserve(genreWords.size());
    // Genres are judged once per distinct text instead of once per song, as the ladder may scan
    // the pool six times.
    for (const Words& trackWords : genreWords) genreAccepted.push_back(genresAccept(wanted, trackWords));
    const Criteria criteria{std::move(genreAccepted), slot.bpmRange(), notPlayed, slot};
    std::vector<int> candidates;
    for (int step = 0; step < int(ladder.size()); ++step) {
        candidates.clear();
        for (size_t i = 0; i < musicPool.size(); ++i)
            if (passes(musicPool[i], criteria, at, step)) candidates.push_back(int(i));
        if (candidates.empty()) continue;
        const int song = choose(candidates, fitTo);
        const char* note = ladder[size_t(step)].note;
        return Pick{&musicPool[size_t(song)].track, note ? std::optional<QString>(L(note)) : std::nullopt,
                    song};
    }
    // Even the last step found nothing: no unused song has an accepted genre.
    return std::nullopt;
}

std::optional<PlaylistGenerator::State::Pick> PlaylistGenerator::State::pickCategory(const QString& category,
                                                                                     double) {
    const QString group = category.toLower();
    const auto pool = categoryPools.constFind(group);
    if (pool == categoryPools.constEnd() || pool->isEmpty()) return std::nullopt;
    std::vector<const LibraryTrack*> tracks;
    const auto last = lastCategoryPick.constFind(group);
    // The previous pick of this group is left out so that it does not follow itself, which takes a
    // second track to be possible.
    if (pool->size() > 1 && last != lastCategoryPick.constEnd())
        for (const LibraryTrack& track : *pool)
            if (track.path() != *last) tracks.push_back(&track);
    if (tracks.empty()) // nothing else in the group: it is used whole
        for (const LibraryTrack& track : *pool) tracks.push_back(&track);
    struct Ranked {
        double value;
        size_t order;
        const LibraryTrack* track;
    };
    std::vector<Ranked> ranked;
    ranked.reserve(tracks.size());
    // A track without a known use gets neverUsed and comes first. Up to 60 random seconds shuffle
    // tracks whose uses lie close together.
    for (size_t i = 0; i < tracks.size(); ++i)
        ranked.push_back(
            {pathLastUse.value(tracks[i]->path(), neverUsed) + uniform(categorySpread), i, tracks[i]});
    std::stable_sort(ranked.begin(), ranked.end(),
                     [](const Ranked& a, const Ranked& b) { return a.value < b.value; });
    // The draw is among the three longest unused, or fewer in a small group. Category tracks may
    // come back within a run, unlike songs.
    const size_t k = std::min<size_t>(ranked.size(), 3);
    // The -1 marks a category pick, and use() chooses its branch by it.
    return Pick{ranked[std::uniform_int_distribution<size_t>(0, k - 1)(random)].track, std::nullopt, -1};
}

void PlaylistGenerator::State::use(const Pick& pick, double at) {
    const LibraryTrack& track = *pick.track;
    usedPaths.insert(track.path());
    if (pick.song < 0) {
        pathLastUse[track.path()] = at;
        lastCategoryPick[track.category().toLower()] = track.path();
        return;
    }
    // The index leads back to the changeable song, since the pick itself holds a pointer to a
    // const track.
    Song& song = musicPool[size_t(pick.song)];
    song.used = true;
    if (song.artist >= 0) artistLast[size_t(song.artist)] = at;
    titleLast[size_t(song.title)] = at;
}

// ---- generating --------------------------------------------------------------------

GeneratorResult PlaylistGenerator::generate(const ProgramClock& clock, const QList<LibraryTrack>& library,
                                            const GeneratorSettings& settings,
                                            const QList<ScheduledTrack>& scheduled, double startOffset,
                                            RandomSource& random) {
    GeneratorResult result;
    if (clock.clockSlots.isEmpty()) {
        result.warnings.append(L("De klok heeft nog geen regels."));
        return result;
    }
    State state(library, settings, scheduled, random);
    const bool hasMusic =
        std::any_of(clock.clockSlots.begin(), clock.clockSlots.end(),
                    [](const ClockSlot& slot) { return slot.kind == ClockSlot::Kind::music; });
    // Only music fills an hour: without it, an hour is one pass of the other slots.
    if (!hasMusic && settings.fillHour)
        result.warnings.append(L("Klok “%1” heeft geen muziekregel: één ronde per uur.").arg(clock.name));
    // Each warning appears once, however often its slot comes up empty; the prefix keeps category
    // names apart from music summaries.
    QSet<QString> reported;
    const auto report = [&](const ClockSlot& slot) {
        const bool music = slot.kind == ClockSlot::Kind::music;
        const QString key = music ? slot.summary() : QStringLiteral("cat-") + slot.category;
        if (reported.contains(key)) return;
        reported.insert(key);
        result.warnings.append(music
                                   ? L("Geen nummer gevonden voor: %1").arg(slot.summary())
                                   : L("Geen nummers in rubriek “%1”. Ken die rubriek in de bibliotheek toe.")
                                         .arg(slot.category));
    };
    // Capped at 59 minutes, so the first hour keeps at least 60 seconds. Zero or less means the
    // hour starts at its beginning.
    const double firstStart = settings.firstHourStart > 0 ? std::min(settings.firstHourStart, 3540.0) : 0.0;
    // elapsed runs on through all hours and gives the start times; carry is the part of an hour's
    // last track that falls in the next hour.
    double elapsed = 0, carry = 0;
    const int hours = std::max(1, settings.hours);
    for (int hour = 0; hour < hours; ++hour) {
        double used = carry + (hour == 0 ? firstStart : 0);
        // With 3725 seconds used, 125 go to the next hour, which then has 3475 left.
        const auto overrun = [&] { return std::max(0.0, used - 3600); };
        int progress = 0, extraPasses = 0;
        for (bool hourOpen = true; hourOpen;) {
            for (const ClockSlot& slot : clock.clockSlots) {
                const bool music = slot.kind == ClockSlot::Kind::music;
                for (int repeat = 0; repeat < std::max(1, slot.count) && hourOpen; ++repeat) {
                    const double remaining = 3600 - used;
                    // Under 45 seconds left, or already past the end, closes the hour.
                    if (settings.fillHour && remaining < 45) {
                        carry = overrun();
                        hourOpen = false;
                        break;
                    }
                    // Entry starts count from the result's beginning, but separation is measured
                    // from now, so startOffset is added for State.
                    const double at = startOffset + elapsed;
                    std::optional<double> fit;
                    // Near the end, the remaining time is passed along so that choose() looks for
                    // a song of about that length. Category picks ignore it.
                    if (settings.fillHour && remaining < 330) fit = remaining;
                    const auto pick =
                        music ? state.pickMusic(slot, at, fit) : state.pickCategory(slot.category, at);
                    if (!pick) {
                        report(slot);
                        // Gives up the slot's remaining repeats only; the next slot still gets its
                        // turn.
                        break;
                    }
                    GeneratedEntry entry;
                    entry.track = *pick->track;
                    entry.hour = hour;
                    entry.start = elapsed;
                    entry.slot = slot.summary();
                    entry.isCategory = !music;
                    entry.note = pick->note;
                    result.entries.append(std::move(entry));
                    // Must come before the next pick, which would otherwise be free to choose the
                    // same song again.
                    state.use(*pick, at);
                    if (music) ++progress;
                    elapsed += pick->track->duration();
                    used += pick->track->duration();
                }
                if (!hourOpen) break;
            }
            if (!hourOpen) break;
            // The end of the clock's slot list.
            if (!settings.fillHour) {
                // Without filling, one pass is an hour whatever its length, so nothing is carried
                // over.
                carry = 0;
                hourOpen = false;
            } else if (progress == 0 || extraPasses == 20) {
                // Reached when a pass added no music, or after the first pass and 20 more. Without
                // this the loop might not end, because category tracks can repeat forever and a
                // song pool can run dry.
                carry = overrun();
                hourOpen = false;
            } else {
                // Counted per pass: music found in an earlier pass must not keep the hour open.
                progress = 0;
                ++extraPasses;
            }
        }
    }
    return result;
}

} // namespace vorn
