#pragma once

#include <QList>
#include <QString>
#include <QWidget>

class QAbstractButton;
class QButtonGroup;
class QHBoxLayout;

namespace vorn {

// A row of segments of which one is chosen: each a checkable button with its label and,
// optionally, a symbol of the symbol table. A click reports the segment's index; setting
// the choice from the code reports nothing.
class SegmentedControl : public QWidget {
    Q_OBJECT
public:
    struct Segment {
        QString label;
        QString symbol; // empty: the label alone
        bool operator==(const Segment&) const = default;
    };

    explicit SegmentedControl(QWidget* parent = nullptr);

    // Replaces the segments when they differ; the choice stays on the same index.
    void setSegments(const QList<Segment>& segments);
    const QList<Segment>& segments() const { return shown; }
    void setChosen(int index);
    int chosen() const;
    QAbstractButton* segment(int index) const;

signals:
    void chosenByUser(int index);

private:
    void restyle();

    QList<Segment> shown;
    QHBoxLayout* row;
    QButtonGroup* group;
};

} // namespace vorn
