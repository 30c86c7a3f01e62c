#pragma once

#include "Views/Kit/BevelButtonStyle.h"

namespace vorn {

// A bevel button of the panels' transport rows: at least a given width, and wider where
// its label needs it in the font in use, so the label is never cut.
class TransportButton : public BevelButton {
    Q_OBJECT
public:
    TransportButton(const QString& text, BevelButtonStyle style, int leastWidth, QWidget* parent = nullptr);

    QSize sizeHint() const override;

private:
    int least;
};

} // namespace vorn
