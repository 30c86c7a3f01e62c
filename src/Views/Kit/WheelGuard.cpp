#include "Views/Kit/WheelGuard.h"

#include <QEvent>
#include <QWidget>

namespace vorn {

namespace {

class WheelGuard : public QObject {
public:
    explicit WheelGuard(QWidget* field) : QObject(field) { field->installEventFilter(this); }

protected:
    // An ignored wheel goes on to the field's parent, up to the scroll area that holds it.
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() != QEvent::Wheel || static_cast<QWidget*>(watched)->hasFocus()) return false;
        event->ignore();
        return true;
    }
};

} // namespace

void guardWheel(QWidget* field) {
    // Strong, not wheel focus: a wheel turned over the field leaves the focus where it is.
    field->setFocusPolicy(Qt::StrongFocus);
    new WheelGuard(field);
}

} // namespace vorn
