#pragma once

#include <QLabel>

namespace vorn {

// A plain-text label that keeps to one line: line breaks read as blanks, a text too long
// for the width ends in an ellipsis, and it never asks for more width than it is given.
class OneLineLabel : public QLabel {
    Q_OBJECT
public:
    explicit OneLineLabel(QWidget* parent = nullptr);

    void setLine(const QString& text); // sets text() to the one-line form
    static QString oneLine(const QString& text);

    QSize minimumSizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;
};

} // namespace vorn
