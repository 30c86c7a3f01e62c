#pragma once

#include <QToolButton>

namespace vorn {

// A button that opens its menu at once, with its label clear of the menu's arrow: the
// style draws that arrow in the button's trailing corner, so the label keeps that much
// room beside it.
class MenuButton : public QToolButton {
    Q_OBJECT
public:
    explicit MenuButton(QWidget* parent = nullptr);

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    int arrowRoom() const;
};

} // namespace vorn
