#pragma once

#include <QWidget>

namespace vorn {

class Station;

// The content of the detached jingle window: the jingle grid in its detached form.
class JingleWindow : public QWidget {
    Q_OBJECT
public:
    explicit JingleWindow(Station& station, QWidget* parent = nullptr);
};

} // namespace vorn
