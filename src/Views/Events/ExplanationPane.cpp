/*
 * Builds the pane once, in the constructor, as a top-down column of labels that nothing updates
 * afterwards.
 */
#include "Views/Events/ExplanationPane.h"

#include "Views/Kit/Theme.h"

#include <QLabel>
#include <QVBoxLayout>

namespace vorn {

ExplanationPane::ExplanationPane(const QString& headline, const QStringList& lines, QWidget* parent)
    : QWidget(parent) {
    auto* stack = new QVBoxLayout(this);
    stack->setContentsMargins(20, 20, 20, 20);
    stack->setSpacing(8);
    auto* title = new QLabel(headline);
    QFont bold = title->font();
    bold.setBold(true);
    title->setFont(bold);
    // Set explicitly, because QLabel's default format would render a text that looks like HTML as
    // markup.
    title->setTextFormat(Qt::PlainText);
    setTextColor(title, grey(0.6));
    stack->addWidget(title);
    for (const QString& line : lines) {
        auto* text = new QLabel(line);
        text->setTextFormat(Qt::PlainText);
        text->setWordWrap(true);
        setTextColor(text, grey(0.6));
        stack->addWidget(text);
    }
    // Takes the spare height, so the labels keep to the top.
    stack->addStretch(1);
}

} // namespace vorn
