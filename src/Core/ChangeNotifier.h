#pragma once

#include <QObject>

namespace vorn {

// A field-less change signal that views observe.
class ChangeNotifier : public QObject {
    Q_OBJECT
public:
    using QObject::QObject;
    void notify() { emit changed(); }
signals:
    void changed();
};

} // namespace vorn
