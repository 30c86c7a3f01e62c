#pragma once

#include <QObject>

namespace vorn {

// A field-less change signal that views observe, with the number of times it was sent:
// an observer that saw the same count has seen every change.
class ChangeNotifier : public QObject {
    Q_OBJECT
public:
    using QObject::QObject;
    void notify() {
        ++sent;
        Q_EMIT changed();
    }
    quint64 count() const { return sent; }
Q_SIGNALS: // spelled out: also included where Qt's keywords are off (beside GLib)
    void changed();

private:
    quint64 sent = 0;
};

} // namespace vorn
