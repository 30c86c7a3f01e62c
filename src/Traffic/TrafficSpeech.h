#pragma once

#include "Audio/RepeatingTimer.h"
#include "Core/PlaylistItem.h"
#include "Core/SerialQueue.h"
#include "Traffic/EspeakEngine.h"
#include "Traffic/TrafficInfo.h"

#include <QList>
#include <QObject>
#include <QString>
#include <QUrl>
#include <functional>
#include <memory>
#include <optional>

class QProcess;

namespace vorn {

class Station;

// The spoken traffic report: the bulletin text from the filtered feed items, spoken with a
// Dutch voice into a file of the folder "Verkeer" beside the track database, and handed to
// playout as linked playlist items (an optional jingle before and after). The library
// synthesizer speaks on a thread of its own; when it gives no audio within 5 s the
// espeak-ng program takes over. One report at a time. Main thread, but for the synthesis.
class TrafficSpeech : public QObject {
    Q_OBJECT
public:
    // What happens when no jam and no accident qualifies.
    enum class WhenEmpty { shortReport, skip }; // "short" and "skip"
    static QString toString(WhenEmpty value);
    static QList<WhenEmpty> allWhenEmpty();
    static QString label(WhenEmpty value);

    struct Keys {
        static inline const QString accidents = QStringLiteral("traffic.accidents");
        static inline const QString maxItems = QStringLiteral("traffic.maxItems");
        static inline const QString whenEmpty = QStringLiteral("traffic.whenEmpty");
        static inline const QString voice = QStringLiteral("traffic.voice");
        static inline const QString rate = QStringLiteral("traffic.rate");
        static inline const QString intro = QStringLiteral("traffic.intro");
        static inline const QString outro = QStringLiteral("traffic.outro");
        static inline const QString gainDB = QStringLiteral("traffic.gainDB");
        static inline const QString googleKeyRemoved = QStringLiteral("traffic.googleKeyRemoved");
        static inline const QString engine = QStringLiteral("traffic.engine");
        static inline const QString googleVoice = QStringLiteral("traffic.googleVoice");
    };

    // The settings the text is made with, as read at the moment of asking.
    struct TextSettings {
        QString province;
        qint64 minKm = 0;
        qint64 minDelay = 0;
        bool accidents = true;
        qint64 maxItems = 8;
        WhenEmpty whenEmpty = WhenEmpty::shortReport;
        static TextSettings stored();
    };

    using Voice = EspeakEngine::Voice;
    using Synthesis = std::function<bool(const QString& text, const QString& voice, int wordsPerMinute,
                                         const EspeakEngine::Sink& sink)>;
    // How a service is built; the program uses the defaults. Tests tick the timers by hand,
    // silence the library, name another fallback program or give the voices.
    struct Options {
        TrafficInfo* traffic = nullptr;       // empty: TrafficInfo::shared()
        RepeatingTimer::Factory timers;       // empty: main-thread timers
        Synthesis synthesize;                 // empty: the library
        int synthesisRate = 0;                // the rate of what `synthesize` delivers; 0: the library's
        QString fallbackProgram;              // empty: "espeak-ng" from the PATH
        std::function<QList<Voice>()> voices; // empty: the library's
    };

    static constexpr double watchdogSeconds = 0.25;
    static constexpr double quietSeconds = 1.0;
    static constexpr double firstAudioSeconds = 5.0;
    static constexpr int fallbackLimitMilliseconds = 60000;
    static constexpr int keptReports = 20;

    static TrafficSpeech& shared();
    TrafficSpeech();
    explicit TrafficSpeech(Options options);
    ~TrafficSpeech() override;

    bool busy() const { return rendering; }

    // The report of the feed's current items under the stored settings; nothing when there
    // is nothing to report and an empty report is skipped. Main thread.
    std::optional<QString> makeText() const;
    // The same for any items and settings.
    static std::optional<QString> reportText(const QList<TrafficInfo::Item>& items,
                                             const TextSettings& settings);

    // Makes the report's items and hands them to `completion` exactly once on the main
    // thread: the jingles and the report in playing order, linked; an empty list when
    // there is nothing to read or it failed (the log says why).
    void makeItems(std::function<void(QList<PlaylistItem>)> completion);
    // A report to play next on the station, unless one is being made.
    void insertNow();
    void insertNow(Station& station);

    static WhenEmpty whenEmpty();
    static bool includeAccidents();
    static double rate();                   // "traffic.rate", 0.5 unless a finite number
    static double gainDB();                 // "traffic.gainDB", 0 unless a finite number
    static int wordsPerMinute(double rate); // 350 × the rate held to 0.3…0.7
    // The installed Dutch voices, the best first; the library has one quality for all.
    QList<Voice> dutchVoices() const;
    static QString qualityLabel(const Voice& voice);
    std::optional<Voice> voice() const; // "traffic.voice" when installed, else the first Dutch voice

    // Once per installation: the key and settings of a former speech service go. Any
    // thread; it waits for the keyring.
    static void removeOldGoogleKey();

    // The report folder ("Verkeer" beside the track database) and its clean-up to the
    // newest reports.
    static QString folder();
    static void cleanUp(const QString& folder);

signals:
    void busyChanged();

private:
    struct WriteState;
    struct Rendering;
    using Done = std::function<void(std::optional<QUrl>, std::optional<QString>)>;

    TrafficInfo& traffic() const { return options.traffic ? *options.traffic : TrafficInfo::shared(); }
    static QString kmText(double km);
    static QString directionText(const TrafficInfo::Item& item);
    static QString roadText(const QString& road);

    void render(const QString& text, const Voice& voice, std::function<void(std::optional<QUrl>)> completion);
    void watch();
    void renderFallback(const QString& text, const Voice& voice, const QString& path, Done done);
    void finish(std::optional<QUrl> file, std::optional<QString> error);
    void setBusy(bool value);
    void makeReportItems(const QUrl& report, std::function<void(QList<PlaylistItem>)> completion);
    // The station is found only when the items are there.
    void insertNow(const std::function<Station&()>& station);

    Options options;
    bool rendering = false;
    std::shared_ptr<Rendering> current;
    std::shared_ptr<bool> alive = std::make_shared<bool>(true);
    SerialQueue synthesizer{QStringLiteral("Vorn speech")};
};

} // namespace vorn
