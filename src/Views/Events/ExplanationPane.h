#pragma once

#include <QStringList>
#include <QWidget>

namespace vorn {

// What a pane shows while nothing is selected: a headline and lines of explanation in the
// secondary colour, anchored at the top-left corner.
class ExplanationPane : public QWidget {
    Q_OBJECT
public:
    ExplanationPane(const QString& headline, const QStringList& lines, QWidget* parent = nullptr);
};

} // namespace vorn
