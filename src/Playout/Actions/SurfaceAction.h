#pragma once

#include <QHash>
#include <QList>
#include <QString>
#include <cstddef>
#include <functional>

namespace vorn {

// The one vocabulary of playout actions that keypads, MIDI, the console, the remote and
// timed events share. Mappings store the code text, so codes are a stored format.
class SurfaceAction {
public:
    // In the order of declaration; the first four carry a number counted from 1.
    enum class Kind {
        cart,
        jingle,
        jinglePage,
        fadeCart,
        none,
        playA,
        stopA,
        playB,
        stopB,
        startNext,
        startA,
        startB,
        stopJingles,
        pflA,
        pflB,
        pflOnA,
        pflOffA,
        pflOnB,
        pflOffB,
        jinglePageNext,
        jinglePagePrevious,
        onAirToggle,
        onAirOn,
        offAir,
        fadeA,
        fadeB,
        fadeCarts,
        fadeJingles,
    };

    constexpr SurfaceAction() = default;
    // A case without a number; a numbered kind given here carries number 0.
    constexpr SurfaceAction(Kind kind) : actionKind(kind) {}
    // Reads a code; a text that names no action gives `none`. Never fails.
    explicit SurfaceAction(const QString& code);

    static constexpr SurfaceAction cart(int n) { return {Kind::cart, n}; }
    static constexpr SurfaceAction jingle(int n) { return {Kind::jingle, n}; }
    static constexpr SurfaceAction jinglePage(int n) { return {Kind::jinglePage, n}; }
    static constexpr SurfaceAction fadeCart(int n) { return {Kind::fadeCart, n}; }

    Kind kind() const { return actionKind; }
    int number() const { return actionNumber; } // 0 for the cases without a number

    QString code() const;  // the empty text for `none`
    QString label() const; // Dutch source text, looked up in the language bundle

    // The 80 actions pickers offer, in their order.
    static const QList<SurfaceAction>& all();

    friend constexpr bool operator==(const SurfaceAction&, const SurfaceAction&) = default;

private:
    constexpr SurfaceAction(Kind kind, int number) : actionKind(kind), actionNumber(number) {}

    Kind actionKind = Kind::none;
    int actionNumber = 0;
};

inline size_t qHash(const SurfaceAction& action, size_t seed = 0) {
    return ::qHash(int(action.kind()) * 64 + action.number(), seed);
}

} // namespace vorn

template <> struct std::hash<vorn::SurfaceAction> {
    size_t operator()(const vorn::SurfaceAction& action) const noexcept { return vorn::qHash(action); }
};
