#pragma once

#include <QToolButton>

namespace vorn {

// A tool button whose text ends in an ellipsis when the button is narrower than the text
// (a list of genres in a menu button that may shrink), with the whole text as hover help.
// It asks for the width of the whole text.
class ElidedToolButton : public QToolButton {
    Q_OBJECT
public:
    explicit ElidedToolButton(QWidget* parent = nullptr);

    // The text as shown whole, ampersands as typed.
    void setFullText(const QString& text);
    const QString& fullText() const { return whole; }
    // The text as drawn at the button's width.
    QString shownText() const;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QString whole;
};

} // namespace vorn
