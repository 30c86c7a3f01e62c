#pragma once

#include <QObject>

namespace vorn {

// A field-less change signal that views observe.
class ChangeNotifier : public QObject {
    Q_OBJECT
public:
    using QObject::QObject;
    void notify() { Q_EMIT changed(); }
Q_SIGNALS: // spelled out: also included where Qt's keywords are off (beside GLib)
    void changed();
};

} // namespace vorn
