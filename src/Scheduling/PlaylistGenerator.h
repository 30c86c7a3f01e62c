#pragma once

#include "Library/LibraryTrack.h"
#include "Playout/ScheduledTrack.h"
#include "Scheduling/ProgramClock.h"

#include <QByteArray>
#include <QHash>
#include <QList>
#include <QSet>
#include <QString>
#include <QStringList>
#include <QUuid>
#include <optional>
#include <random>
#include <vector>

namespace vorn {

// The options of one generator run.
struct GeneratorSettings {
    // The stored separations the generator window and the week plan's top-up read.
    static inline const QString artistSepKey = QStringLiteral("gen.artistSep");
    static inline const QString titleSepKey = QStringLiteral("gen.titleSep");

    int hours = 1;             // below 1 counts as 1
    double artistSep = 60;     // minutes
    double titleSep = 24;      // hours
    bool fillHour = true;      // repeat the clock until the hour is full
    double firstHourStart = 0; // seconds into the first hour, held to 0…3540
};

// One generated line.
struct GeneratedEntry {
    QUuid id = QUuid::createUuid();
    LibraryTrack track;
    int hour = 0;
    double start = 0; // seconds from the block's start; entries follow without gaps
    QString slot;     // the summary of the slot that chose it
    bool isCategory = false;
    std::optional<QString> note; // the relaxation step a music entry needed
};

struct GeneratorResult {
    QList<GeneratedEntry> entries;
    QStringList warnings;
    // The start of the last entry plus its track's duration; 0 without entries.
    double duration() const;
};

// Fills hours from an hour clock and the library with artist, title and last-played
// separation and a relaxation ladder. Pure: every run builds its own state and draws
// its randomness from the source it is given.
class PlaylistGenerator {
public:
    using RandomSource = std::mt19937_64;
    // A source seeded from the system's entropy, for the program's own runs.
    static RandomSource systemRandom();

    // `startOffset`: seconds from now at which the block starts, on the time axis of the
    // scheduled tracks' offsets and the library's play history.
    static GeneratorResult generate(const ProgramClock& clock, const QList<LibraryTrack>& library,
                                    const GeneratorSettings& settings, const QList<ScheduledTrack>& scheduled,
                                    double startOffset, RandomSource& random);

    static bool genreMatches(const LibraryTrack& track, const ClockSlot& slot);
    static bool yearMatches(const LibraryTrack& track, const ClockSlot& slot);
    // How many library tracks the slot's fixed criteria allow.
    static int matchCount(const ClockSlot& slot, const QList<LibraryTrack>& library);

    // The working state of one run: the pools of usable tracks and when each artist,
    // title and file was last used, in seconds from the moment the state was built.
    class State {
    public:
        State(const QList<LibraryTrack>& library, const GeneratorSettings& settings,
              const QList<ScheduledTrack>& scheduled, RandomSource& random);

        struct Pick {
            const LibraryTrack* track = nullptr;
            std::optional<QString> note;
            int song = -1; // in the music pool; -1 for a category track
        };
        // A song for the music slot at pick moment `at`, the ladder relaxed step by step;
        // with a length wish, the one of the least used half closest to it.
        std::optional<Pick> pickMusic(const ClockSlot& slot, double at, std::optional<double> fitTo);
        std::optional<Pick> pickCategory(const QString& category, double at);
        void use(const Pick& pick, double at);

    private:
        struct Song {
            LibraryTrack track;
            int artist = -1; // index into artistLast; -1 for an empty artist key
            int title = -1;  // index into titleLast
            int genre = 0;   // index into genreWords: the words of its genre text
            std::optional<int> year;
            std::optional<double> bpm;
            std::optional<double> lastPlayed;
            bool used = false;
        };
        struct Criteria;
        bool passes(const Song& song, const Criteria& criteria, double at, int step) const;
        double lastUse(const Song& song) const;
        int choose(const std::vector<int>& candidates, std::optional<double> fitTo);
        int artistIndex(const QByteArray& key);
        int titleIndex(const QByteArray& key);
        int genreIndex(std::string_view genre);
        double uniform(double upper);

        GeneratorSettings settings;
        RandomSource& random;
        double now = 0; // seconds since 1970
        std::vector<Song> musicPool;
        QHash<QString, QList<LibraryTrack>> categoryPools; // by lower-case category
        QHash<QByteArray, int> artists, titles;
        // Songs share few genre texts: each one's words once.
        QHash<QByteArray, int> genres;
        std::vector<std::vector<QByteArray>> genreWords;
        std::vector<double> artistLast, titleLast; // −∞: never used
        QSet<QString> usedPaths;
        QHash<QString, double> pathLastUse;
        QHash<QString, QString> lastCategoryPick;
    };
};

} // namespace vorn
