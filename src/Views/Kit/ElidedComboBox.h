#pragma once

#include <QComboBox>

namespace vorn {

// A pop-up menu whose chosen text ends in an ellipsis when the menu is narrower than the
// text (a long clock or category name), with the whole text as hover help while it is
// shortened. It asks for room for a dozen characters, not for its longest choice.
class ElidedComboBox : public QComboBox {
    Q_OBJECT
public:
    explicit ElidedComboBox(QWidget* parent = nullptr);

    // True while the chosen text does not fit.
    bool elides() const;

protected:
    bool event(QEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private:
    int textRoom(const QStyleOptionComboBox& option) const;
};

} // namespace vorn
