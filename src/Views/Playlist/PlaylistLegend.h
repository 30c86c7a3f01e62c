#pragma once

#include <QList>
#include <QWidget>

namespace vorn {

// What the marks of the playlist's rows mean, in two groups: on one line when it fits the
// width, else the second group under the first. A group wider than the panel goes on in a
// further line rather than being cut.
class PlaylistLegend : public QWidget {
    Q_OBJECT
public:
    explicit PlaylistLegend(QWidget* parent = nullptr);

    bool twoLines() const { return wrapped; }
    const QList<QWidget*>& firstGroup() const { return first; }
    const QList<QWidget*>& secondGroup() const { return second; }

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;
    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override;

protected:
    void resizeEvent(QResizeEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private:
    void retranslate();
    // Lays the entries out for the width: where each goes, the height taken, and whether
    // the second group starts a line of its own.
    struct Placement {
        QList<QRect> places;
        int height = 0;
        bool wrapped = false;
    };
    Placement place(int width) const;
    int oneLineWidth() const;

    QList<QWidget*> first;
    QList<QWidget*> second;
    bool wrapped = false;
};

} // namespace vorn
