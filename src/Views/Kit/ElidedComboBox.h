#pragma once

#include <QComboBox>

namespace vorn {

// A pop-up menu whose chosen text ends in an ellipsis when the menu is narrower than the
// text (a long clock or category name), with the whole text as hover help while it is
// shortened (below the menu's own help, when it has some). It asks for room for a dozen
// characters, not for its longest choice.
class ElidedComboBox : public QComboBox {
    Q_OBJECT
public:
    explicit ElidedComboBox(QWidget* parent = nullptr);

    // True while the chosen text does not fit.
    bool elides() const;
    // The hover help as it shows now.
    QString help() const;

protected:
    bool event(QEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private:
    int textRoom(const QStyleOptionComboBox& option) const;
};

} // namespace vorn
