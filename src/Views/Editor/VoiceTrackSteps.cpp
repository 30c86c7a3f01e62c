/*
 * Works out, without any state of its own, what the recorder needs at each step. The lookups find
 * an entry by id and return a copy, the timing functions convert between file positions and
 * seconds of listening through clampedSpeed(), and the text functions accept absent items.
 * forKey() only names an action; the caller carries it out.
 */
#include "Views/Editor/VoiceTrackSteps.h"

#include "Core/AppLanguage.h"

#include <cmath>

namespace vorn::VoiceTrackSteps {

namespace {

qsizetype indexOf(const QList<PlaylistItem>& playlist, const QUuid& id) {
    for (qsizetype i = 0; i < playlist.size(); ++i)
        if (playlist[i].id == id) return i;
    return -1;
}

QString oneDecimal(double value) { return QString::number(value, 'f', 1); }

} // namespace

std::optional<PlaylistItem> previous(const QList<PlaylistItem>& playlist, const QUuid& afterID) {
    const qsizetype at = indexOf(playlist, afterID);
    if (at < 0) return std::nullopt;
    return playlist[at];
}

std::optional<PlaylistItem> next(const QList<PlaylistItem>& playlist, const QUuid& afterID) {
    const qsizetype at = indexOf(playlist, afterID);
    if (at < 0) return std::nullopt;
    // Starts behind the found entry, so for the last entry the loop does not run and there is no
    // next item.
    for (qsizetype i = at + 1; i < playlist.size(); ++i)
        if (playlist[i].status == PlaylistItem::Status::pending || playlist[i].status == PlaylistItem::Status::loaded)
            return playlist[i];
    return std::nullopt;
}

double outroStart(const PlaylistItem& previous, double preroll) {
    // An end at 200 s, a speed of 1.1 and 10 s of preroll give 200 - 11 = 189 s; with a cue-in at
    // 195 s the result is 195.
    const double candidate = previous.effectiveEnd() - preroll * previous.clampedSpeed();
    return previous.cueIn > candidate ? previous.cueIn : candidate;
}

QString takeName(const std::optional<PlaylistItem>& previous, const std::optional<PlaylistItem>& next) {
    return QStringLiteral("VT ") + (previous ? previous->title : QString()) + QStringLiteral(" - ") +
           (next ? next->title : QString());
}

QString itemTitle(const std::optional<PlaylistItem>& next) {
    return L("VT → %1").arg(next ? next->title : QStringLiteral("volgende"));
}

QString summary(const std::optional<PlaylistItem>& previous, std::optional<double> outroAt,
                std::optional<double> nextAt) {
    QString first;
    if (outroAt && previous) {
        // The reverse of outroStart(): an end at 200 s, a point at 194.5 s and a speed of 1.1 read
        // as 5.0 s. A point past the end reads as 0.0.
        const double before = (previous->effectiveEnd() - *outroAt) / previous->clampedSpeed();
        first = L("Begint %1 s voor het einde van het vorige nummer").arg(oneDecimal(before > 0 ? before : 0));
    } else {
        first = L("Begint na het vorige nummer");
    }
    const QString second = nextAt ? L("volgende nummer start na %1 s").arg(oneDecimal(*nextAt))
                                  : L("volgende nummer start na de voice track");
    return first + QStringLiteral("; ") + second + QLatin1Char('.');
}

std::optional<long long> introSeconds(const PlaylistItem& item) {
    if (!item.introEnd) return std::nullopt;
    // An intro end at 15 s, a cue-in at 2 s and a speed of 1.25 give 10.4, so 10.
    const double seconds = std::floor((*item.introEnd - item.cueIn) / item.clampedSpeed());
    // Converting NaN or infinity to an integer is undefined, so such a result counts as no intro.
    if (!std::isfinite(seconds)) return std::nullopt;
    return static_cast<long long>(seconds);
}

KeyResult forKey(int key, bool autoRepeat, Phase phase, bool nextNoted) {
    if (key == Qt::Key_Escape) return {autoRepeat ? Action::none : Action::abort, true};
    // An empty result is not consumed, so other keys still reach the focused widget.
    if (key != Qt::Key_Space) return {};
    if (phase == Phase::done) return {}; // a focused button of the take box gets it
    if (autoRepeat) return {Action::none, true};
    switch (phase) {
    case Phase::idle:
        return {Action::startOutro, true};
    case Phase::outro:
        return {Action::startRecording, true};
    case Phase::recording:
        return {nextNoted ? Action::stop : Action::startNext, true};
    case Phase::done:
        break;
    }
    return {};
}

} // namespace vorn::VoiceTrackSteps
