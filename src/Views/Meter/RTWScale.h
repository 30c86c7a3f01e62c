#pragma once

#include <QColor>
#include <QPixmap>
#include <QRectF>
#include <QStringList>
#include <QString>
#include <QWidget>
#include <vector>

namespace vorn {

// The programme meter's dB scale under its bars: marks in dBFS for a reference at or above
// 0 dBFS, marks in dB relative to the reference otherwise, each on the bars' own scale.
// Drawn once per width and reference into an image that every repaint copies.
class RTWScale : public QWidget {
    Q_OBJECT
public:
    struct Tick {
        double dbfs;
        QString label;
        bool operator==(const Tick&) const = default;
    };
    enum class Anchor { leading, centre, trailing }; // where the label hangs from its tick

    static std::vector<Tick> ticks(double ref);
    static bool isRed(double dbfs, double ref); // from -3.01 (ref ≥ 0) or -9.01 dBFS
    static QColor color(double dbfs, double ref);
    static Anchor anchor(double dbfs);

    // Where the labels go on a scale of the given width: the largest label size from 11 points
    // down to 7 at which no two labels touch. Only a scale too narrow for every label even
    // at 7 points lets some give way: the top one and the reference's keep theirs, the others
    // give way from the right.
    struct LabelLayout {
        int pixelSize = 11;
        std::vector<QRectF> places; // per tick, in the order of the ticks
        std::vector<bool> shown;
    };
    static LabelLayout fit(const std::vector<Tick>& marks, double width);
    static constexpr int largestLabel = 11;
    static constexpr int smallestLabel = 7;

    explicit RTWScale(double ref, QWidget* parent = nullptr);
    void setReference(double ref);
    double reference() const { return ref; }
    const QPixmap& image() const { return drawn; }
    QStringList shownLabels() const; // as last drawn

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    void redraw();

    double ref;
    QPixmap drawn;
    QStringList drawnLabels;
};

} // namespace vorn
