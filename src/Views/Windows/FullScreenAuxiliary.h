#pragma once

#include <QWidget>

namespace vorn {

// An empty view that, once it stands in a window, makes that window float above the normal
// windows (the settings window puts it behind its content). Nothing else about it changes.
class FullScreenAuxiliary : public QWidget {
    Q_OBJECT
public:
    explicit FullScreenAuxiliary(QWidget* parent = nullptr);

protected:
    void showEvent(QShowEvent* event) override;

private:
    void raiseWindow();
    bool applied = false;
};

} // namespace vorn
