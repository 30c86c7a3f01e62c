#pragma once

#include <QTimeEdit>

namespace vorn {

// A time of day as hours and minutes ("HH:mm") that takes a time as it is typed. Typing
// over a selection of more than one part starts in the first part it covers: Qt's own
// field refuses the first digits there, keeps the hour and puts the rest in the minutes.
class TimeField : public QTimeEdit {
    Q_OBJECT
public:
    explicit TimeField(QWidget* parent = nullptr);

protected:
    void keyPressEvent(QKeyEvent* event) override;
};

} // namespace vorn
