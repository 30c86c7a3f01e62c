#pragma once

#include <QScrollArea>

namespace vorn {

// A scroll area for a column of rows: it scrolls up and down with its bar always shown,
// never sideways, and asks for the width its rows need beside the bar, so no part of a
// row hides behind a sideways scroll bar.
class VerticalScrollArea : public QScrollArea {
    Q_OBJECT
public:
    explicit VerticalScrollArea(QWidget* parent = nullptr);

    QSize minimumSizeHint() const override;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
};

} // namespace vorn
