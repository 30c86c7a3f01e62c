#pragma once

#include "Core/PlaylistItem.h"

#include <QList>
#include <QString>
#include <QUuid>
#include <optional>

namespace vorn {

// The rules of the voice-track recorder's four steps, apart from the window: which items
// the take goes between, where the outro starts, what the take and its item are called,
// how its timing reads, and what the space bar and Escape do in each phase.
namespace VoiceTrackSteps {

enum class Phase { idle, outro, recording, done };

// The previous item: the first entry with that id. The next one: the first entry after
// it that is still to play (pending or loaded); what plays or has played is skipped.
std::optional<PlaylistItem> previous(const QList<PlaylistItem>& playlist, const QUuid& afterID);
std::optional<PlaylistItem> next(const QList<PlaylistItem>& playlist, const QUuid& afterID);

// Where the outro starts in the previous item's file: `preroll` seconds of listening at
// the item's speed before its end, never before its cue-in.
double outroStart(const PlaylistItem& previous, double preroll);

// "VT <previous title> - <next title>": what the take's file is named after.
QString takeName(const std::optional<PlaylistItem>& previous, const std::optional<PlaylistItem>& next);
// "VT → <next title>", or "VT → volgende": the title of the voice-track item.
QString itemTitle(const std::optional<PlaylistItem>& next);
// "Begint 5.0 s voor het einde van het vorige nummer; volgende nummer start na 12.3 s."
QString summary(const std::optional<PlaylistItem>& previous, std::optional<double> outroAt,
                std::optional<double> nextAt);
// The whole seconds of intro from the cue-in at the item's speed, when it has an intro.
std::optional<long long> introSeconds(const PlaylistItem& item);

// What a key press does in the window. A press the key's auto-repeat made is consumed and
// does nothing: a held space bar must not run the remaining steps at once.
enum class Action { none, startOutro, startRecording, startNext, stop, abort };
struct KeyResult {
    Action action = Action::none;
    bool consumed = false;
    bool operator==(const KeyResult&) const = default;
};
KeyResult forKey(int key, bool autoRepeat, Phase phase, bool nextNoted);

} // namespace VoiceTrackSteps

} // namespace vorn
