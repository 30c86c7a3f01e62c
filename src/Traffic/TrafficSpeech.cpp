/*
 * Chooses a voice for the spoken traffic report, drives its making and tidies up old report files.
 * makeItems() checks the feed, the text, the voice and whether a report is already under way, then
 * passes the text to render(). The finished file goes to makeReportItems(), which builds the
 * playlist items on a pool thread and returns to the main thread with them. insertNow() puts that
 * result on a station. The rendering flag is what keeps reports from overlapping.
 */
#include "Traffic/TrafficSpeech.h"

#include "Core/AppLanguage.h"
#include "Core/AppLog.h"
#include "Core/Clock.h"
#include "Core/Keychain.h"
#include "Core/MainThread.h"
#include "Core/Settings.h"
#include "Core/TimeFormat.h"
#include "Library/PlaylistItemFactory.h"
#include "Library/TrackDatabase.h"
#include "Playout/Station/Station.h"

#include <QDir>
#include <QFileInfo>
#include <QThreadPool>
#include <algorithm>

namespace vorn {

TrafficSpeech& TrafficSpeech::shared() {
    // The pointer is never deleted, so no destructor runs at program exit.
    static TrafficSpeech* const service = new TrafficSpeech; // lives for the whole run
    return *service;
}

TrafficSpeech::TrafficSpeech() : TrafficSpeech(Options{}) {}

TrafficSpeech::TrafficSpeech(Options given) : options(std::move(given)) {
    if (!options.timers) options.timers = &RepeatingTimer::start;
    if (!options.synthesize) {
        options.synthesize = &EspeakEngine::synthesize;
        // The rate describes what the given synthesizer delivers, so it is cleared when the
        // library takes its place, even if the caller had set one.
        options.synthesisRate = 0;
    }
    if (!options.voices) options.voices = [] { return EspeakEngine::voices(); };
    if (options.fallbackProgram.isEmpty()) options.fallbackProgram = QStringLiteral("espeak-ng");
}

void TrafficSpeech::setBusy(bool value) {
    // Listeners hear only real changes; setting the same value again emits nothing.
    if (rendering == value) return;
    rendering = value;
    emit busyChanged();
}

double TrafficSpeech::rate() { return Settings::number(Keys::rate, 0.5); }

double TrafficSpeech::gainDB() { return Settings::number(Keys::gainDB, 0); }

int TrafficSpeech::wordsPerMinute(double rate) { return int(std::lround(350 * std::clamp(rate, 0.3, 0.7))); }

QList<TrafficSpeech::Voice> TrafficSpeech::dutchVoices() const {
    QList<Voice> dutch;
    for (const Voice& each : options.voices())
        if (each.language.startsWith(QLatin1String("nl"))) dutch.append(each);
    // The library gives every voice one quality, so only the language and the name order them.
    std::stable_sort(dutch.begin(), dutch.end(), [](const Voice& a, const Voice& b) {
        const bool aNetherlands = a.language.compare(QLatin1String("nl-NL"), Qt::CaseInsensitive) == 0;
        const bool bNetherlands = b.language.compare(QLatin1String("nl-NL"), Qt::CaseInsensitive) == 0;
        // Voices for the Netherlands come before those of other Dutch regions; the name decides
        // only within one language.
        if (a.language != b.language) return aNetherlands && !bNetherlands;
        return a.name < b.name;
    });
    return dutch;
}

QString TrafficSpeech::qualityLabel(const Voice&) { return L("standaard"); }

std::optional<TrafficSpeech::Voice> TrafficSpeech::voice() const {
    const QString chosen = Settings::text(Keys::voice, QString());
    // The chosen voice is sought among all installed voices, not just the Dutch ones. If it is
    // gone, the choice falls through to the first Dutch voice.
    if (!chosen.isEmpty())
        for (const Voice& each : options.voices())
            if (each.identifier == chosen) return each;
    const QList<Voice> dutch = dutchVoices();
    if (dutch.isEmpty()) return std::nullopt;
    return dutch.first();
}

QString TrafficSpeech::folder() {
    return QFileInfo(TrackDatabase::fileURL().toLocalFile()).absolutePath() + QStringLiteral("/Verkeer");
}

void TrafficSpeech::cleanUp(const QString& path) {
    const QDir dir(path);
    if (!dir.exists()) return;
    QFileInfoList reports;
    // Only files with these two suffixes are candidates, so anything else in the folder stays.
    for (const QFileInfo& entry :
         dir.entryInfoList(QDir::Files | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot))
        if (entry.suffix() == QLatin1String("caf") || entry.suffix() == QLatin1String("aiff"))
            reports.append(entry);
    std::stable_sort(reports.begin(), reports.end(), [](const QFileInfo& a, const QFileInfo& b) {
        const QDateTime aDate = a.lastModified(), bDate = b.lastModified();
        // A file without a valid date sorts behind all dated ones and is thus among the first to
        // be removed.
        if (!aDate.isValid()) return false; // the most distant past
        return !bDate.isValid() || aDate > bDate;
    });
    // The list runs from newest to oldest: with 23 reports, indexes 20 to 22 are removed, and with
    // 20 or fewer the loop does nothing.
    for (qsizetype i = keptReports; i < reports.size(); ++i) QFile::remove(reports[i].absoluteFilePath());
}

void TrafficSpeech::removeOldGoogleKey() {
    if (Settings::flag(Keys::googleKeyRemoved, false)) return;
    // A keyring that cannot be written now (locked, not answering) is tried at the next start.
    if (!Keychain::write(QString(), QStringLiteral("google-tts"))) return;
    // Reached only after the keyring write succeeded. The flag is set last, so a run that stops in
    // between repeats the whole step.
    Settings::remove(Keys::engine);
    Settings::remove(Keys::googleVoice);
    Settings::setFlag(Keys::googleKeyRemoved, true);
}

void TrafficSpeech::makeItems(std::function<void(QList<PlaylistItem>)> completion) {
    const TrafficInfo& feed = traffic();
    AppLog& log = AppLog::shared();
    // Each refusal from here on answers with an empty list before makeItems() returns, so a caller
    // must be ready for its completion to run during the call.
    if (!TrafficInfo::enabled()) {
        log.log(AppLog::Kind::warning,
                L("Verkeer voorlezen: verkeersinformatie staat uit (Instellingen → Algemeen)"));
        completion({});
        return;
    }
    if (!feed.updated()) {
        log.log(AppLog::Kind::warning, L("Verkeer voorlezen: nog geen gegevens van NDW"));
        completion({});
        return;
    }
    // Old data only causes a warning; the report is still made from it.
    if (feed.updated()->msecsTo(Clock::now()) > 600000)
        log.log(AppLog::Kind::warning, L("Verkeer voorlezen: gegevens van NDW zijn ouder dan 10 minuten"));
    const std::optional<QString> text = makeText();
    if (!text) {
        log.log(AppLog::Kind::info, L("Verkeer voorlezen: geen files, overgeslagen"));
        completion({});
        return;
    }
    const std::optional<Voice> speaker = voice();
    if (!speaker) {
        log.log(
            AppLog::Kind::error,
            L("Verkeer voorlezen: geen Nederlandse stem gevonden (installeer het pakket espeak-ng-data)"));
        completion({});
        return;
    }
    // One report at a time; a second request (a timed event during "Voorlezen") gets its
    // answer at once and leaves the running one alone.
    if (rendering) {
        log.log(AppLog::Kind::warning, L("Verkeer voorlezen: er wordt al een bericht gemaakt"));
        completion({});
        return;
    }
    // Rendering finishes later, when this service may be gone. The weak token shows whether it
    // still exists, and it is checked before this is used.
    std::weak_ptr<bool> living = alive;
    render(*text, *speaker, [this, living, completion = std::move(completion)](std::optional<QUrl> file) {
        if (!file) {
            completion({});
            return;
        }
        if (!living.expired()) makeReportItems(*file, completion);
    });
}

void TrafficSpeech::makeReportItems(const QUrl& report, std::function<void(QList<PlaylistItem>)> completion) {
    // The settings are read before the job starts, so a change made meanwhile does not affect this
    // report. The job captures no pointer to the service and can outlast it.
    const QString intro = Settings::text(Keys::intro, QString());
    const QString outro = Settings::text(Keys::outro, QString());
    const double gain = gainDB();
    QThreadPool::globalInstance()->start([report, intro, outro, gain, completion = std::move(completion)] {
        QList<PlaylistItem> made;
        // An unset jingle, or one the factory makes no item from, is left out without stopping the
        // report.
        const auto add = [&made](const QString& path) {
            if (path.isEmpty()) return;
            if (auto item = PlaylistItemFactory::makeHere(QUrl::fromLocalFile(path)))
                made.append(std::move(*item));
        };
        add(intro);
        if (auto item = PlaylistItemFactory::makeHere(report)) {
            item->title = L("Verkeersinformatie");
            item->artist = QStringLiteral("Vorn");
            // A gain of 0 leaves the item's gain as the factory set it.
            if (gain != 0) item->gainDB = gain;
            made.append(std::move(*item));
        }
        add(outro);
        // Every item but the last is linked to its successor: of three, the first two. With one
        // item or none the loop does not run.
        for (qsizetype i = 0; i + 1 < made.size(); ++i) made[i].linkNext = true;
        MainThread::post([made = std::move(made), completion] {
            double seconds = 0;
            // The logged duration covers the jingles as well as the report.
            for (const PlaylistItem& item : made) seconds += item.airLength();
            AppLog::shared().log(
                AppLog::Kind::info,
                L("Verkeer voorlezen: bericht gemaakt (%1)").arg(TimeFormat::clock(seconds)));
            completion(made);
        });
    });
}

void TrafficSpeech::insertNow() {
    insertNow([]() -> Station& { return Station::shared(); });
}

void TrafficSpeech::insertNow(Station& station) {
    // The station is held by reference until the report is ready, so it must live at least that
    // long.
    insertNow([&station]() -> Station& { return station; });
}

void TrafficSpeech::insertNow(const std::function<Station&()>& station) {
    // Returns quietly when a report is being made, before makeItems() would log a warning about
    // it.
    if (rendering) return;
    makeItems([station](QList<PlaylistItem> items) {
        if (!items.isEmpty()) station().insertAsNext(items);
    });
}

} // namespace vorn
