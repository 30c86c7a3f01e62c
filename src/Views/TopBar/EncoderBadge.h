#pragma once

#include "Views/TopBar/StatusPill.h"
#include "Views/Windows/ServiceHooks.h"

#include <optional>

namespace vorn {

// The stream encoder's state in the top bar: "STREAM…", "STREAM" or "STREAM ✕"; hidden
// (taking no room) while the encoder is off.
class EncoderBadge : public StatusPill {
    Q_OBJECT
public:
    struct Shown {
        QString text;
        QColor color;
        QString help;
    };
    static std::optional<Shown> shown(const ServiceHooks::EncoderPhase& phase);

    explicit EncoderBadge(QWidget* parent = nullptr);

private:
    void follow();
};

} // namespace vorn
