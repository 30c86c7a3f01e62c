/*
 * Turns a waveform and its cue, fade and gain values into a picture that is kept and painted from.
 * draw() is pure geometry: it maps file time to pixel columns and sorts the bars into outside,
 * main and intro. drawPicture() renders that geometry in layers, with blendBars() writing the
 * bars' pixels directly between two QPainter sessions. setValue() only marks the picture stale;
 * the next paintEvent() draws it anew if the value, the size or the pixel ratio has changed.
 */
#include "Views/Editor/LaneWaveform.h"

#include "Core/AppLanguage.h"
#include "Views/Editor/EditorStyle.h"
#include "Views/Kit/Theme.h"

#include <QPainter>
#include <QPainterPath>
#include <QPalette>
#include <algorithm>
#include <cmath>

namespace vorn {

namespace {

// Height of the strip kept free of bars at the top of the lane; the bars are centred in what
// remains. A lane 118 high leaves 100 for the wave, with its middle at 68.
constexpr double fadeBand = 18;

bool usable(double value) { return std::isfinite(value); }

// Source-over of one colour on the bars' pixels of a premultiplied picture.
void blendBars(QImage& picture, const QList<QRectF>& bars, const QColor& colour, float opacity) {
    if (bars.isEmpty()) return;
    const double ratio = picture.devicePixelRatio();
    const uint alpha = uint(std::lround(opacity * 255));
    // The colour is premultiplied here, as the picture's format demands. An under-pixel channel
    // never exceeds its alpha, so the sums below stay within 255: at most alpha from the colour
    // plus keep from below.
    const uint red = uint(colour.red()) * alpha / 255, green = uint(colour.green()) * alpha / 255,
               blue = uint(colour.blue()) * alpha / 255;
    const uint keep = 255 - alpha;
    const int width = picture.width(), height = picture.height();
    for (const QRectF& bar : bars) {
        const int left = std::max(0, int(std::floor(bar.left() * ratio)));
        // Both sides round down, so at a ratio of 1 or more neighbouring columns share an edge
        // without gap or overlap, and no pixel is blended twice. At 1.5, column 0 covers pixel 0
        // and column 1 covers pixels 1 and 2. The max keeps a bar at least one pixel wide.
        const int right = std::min(width, std::max(left + 1, int(std::floor(bar.right() * ratio))));
        const int top = std::max(0, int(std::floor(bar.top() * ratio)));
        const int bottom = std::min(height, std::max(top + 1, int(std::ceil(bar.bottom() * ratio))));
        for (int y = top; y < bottom; ++y) {
            auto* line = reinterpret_cast<QRgb*>(picture.scanLine(y));
            for (int x = left; x < right; ++x) {
                const QRgb under = line[x];
                line[x] = qRgba(int(red + qRed(under) * keep / 255), int(green + qGreen(under) * keep / 255),
                                int(blue + qBlue(under) * keep / 255), int(alpha + qAlpha(under) * keep / 255));
            }
        }
    }
}

} // namespace

LaneWaveform::Drawing LaneWaveform::draw(const Value& v, double W, double H) {
    Drawing drawing;
    // A lane without size, or a view window or speed that maps nothing, draws nothing.
    if (!(W > 0) || !(H > 0) || !(v.visible > 0) || !(v.rate > 0) || !usable(v.viewStart) || !usable(v.laneStart) ||
        !usable(v.cueIn) || !usable(v.end) || !usable(W) || !usable(H) || !usable(v.visible) || !usable(v.rate))
        return drawing;

    const double waveH = H - fadeBand;
    const double mid = fadeBand + waveH / 2;
    // A full-scale bar reaches three quarters of half the wave height less 3: with a wave height
    // of 100 that is 35.25 to each side of the middle. The outer max keeps a very low lane from
    // giving a negative height.
    const double amplitude = std::max(0.0, (waveH / 2 - 3) * 0.75);
    // Decibels to a linear factor, capped at 2, which is about +6 dB: +20 dB would be 10 and
    // counts as 2.
    const double gain = std::min(std::pow(10.0, (usable(v.gainDB) ? v.gainDB : 0.0) / 20), 2.0);
    const double fadeIn = usable(v.fadeIn) ? v.fadeIn : 0.0;
    // A fade-out only where it begins before the end.
    const bool fadesOut = v.fadeOut && usable(*v.fadeOut) && *v.fadeOut < v.end;
    const double fadeOutAt = fadesOut ? *v.fadeOut : v.end;
    // From file time to column, and f below is its inverse. The rate divides only the time since
    // cue-in, since laneStart is where cue-in lies on the timeline. With cueIn 10, rate 1,
    // laneStart 5, viewStart 0, visible 20 and W 1000, file time 12 lands at column 350, and
    // f(350) gives 12 again.
    const auto x = [&](double p) { return ((p - v.cueIn) / v.rate + v.laneStart - v.viewStart) / v.visible * W; };
    const auto f = [&](double column) { return v.cueIn + v.rate * (v.viewStart + column / W * v.visible - v.laneStart); };
    const auto shape = [&](double z) { return curve(v.shape, z); };

    const double xIn = x(v.cueIn), xEnd = x(v.end);
    drawing.tint = QRectF(xIn, 0, std::max(0.0, xEnd - xIn), H);
    // The guides are clipped to the lane, so a cue range wholly out of view has none.
    const double guideFrom = std::max(xIn, 0.0), guideTo = std::min(xEnd, W);
    if (guideFrom < guideTo) {
        drawing.hasGuides = true;
        drawing.guides[0] = QLineF(guideFrom, fadeBand + 2, guideTo, fadeBand + 2);
        drawing.guides[1] = QLineF(guideFrom, H - 2, guideTo, H - 2);
    }

    if (v.wave) {
        const QList<float>& peaks = v.wave->peaks;
        const qsizetype n = peaks.size();
        const double duration = v.wave->duration;
        const double perSecond = duration > 0 ? double(n) / duration : 1.0;
        // Without an intro this equals cue-in, and as no column inside the range lies before
        // cue-in, none is sorted as intro.
        const double introEnd = v.intro && usable(*v.intro) ? *v.intro : v.cueIn;
        const auto bar = [&](double column, double h) { return QRectF(column, mid - h, 1, std::max(2 * h, 1.0)); };
        for (double c = 0; c < W; c += 1) {
            const double f0 = f(c), f1 = f(c + 1);
            if (f1 <= 0 || f0 >= duration) continue;
            const bool inside = v.cueIn <= f0 && f0 <= v.end;
            // Outside the cue range, bars appear only within 400 columns of either cue edge,
            // unless the full file is asked for.
            if (!inside && !v.showFullFile && !(std::fabs(c - xIn) < 400 || std::fabs(c - xEnd) < 400)) continue;
            double peak = 0;
            if (n > 0) {
                const qsizetype lo = std::clamp<qsizetype>(qsizetype(std::max(f0, 0.0) * perSecond), 0, n - 1);
                const double last = std::min(std::ceil(std::max(f1, 0.0) * perSecond), double(n));
                // The column takes the highest of the peaks it covers, and at least one when
                // zoomed in so far that several columns share a peak. At 100 peaks per second, a
                // column from 1.234 to 1.251 s reads peaks 123 to 125. lo is at most n - 1, so hi
                // never passes n.
                const qsizetype hi = std::max(qsizetype(last), lo + 1);
                for (qsizetype i = lo; i < hi; ++i) peak = std::max(peak, double(peaks[i]));
            }
            if (!inside) {
                // Bars outside the range show the file's own peaks, without gain or fades.
                drawing.outside.append(bar(c, std::min(peak, 1.0) * amplitude));
                continue;
            }
            double g = 1;
            if (fadeIn > 0 && f0 < v.cueIn + fadeIn) g = shape(std::clamp((f0 - v.cueIn) / fadeIn, 0.0, 1.0));
            // Where the fades overlap the lower one counts. With a fade-out at 170 and the end at
            // 180, file time 175 gives shape(0.5). The divisor is above 0, because fadesOut
            // requires a start before the end.
            if (fadesOut && f0 > fadeOutAt)
                g = std::min(g, shape(std::clamp(1 - (f0 - fadeOutAt) / (v.end - fadeOutAt), 0.0, 1.0)));
            // Limited after gain and fade, so an amplified peak flattens at the full bar height
            // instead of leaving the wave area.
            const QRectF made = bar(c, std::min(g * gain * peak, 1.0) * amplitude);
            if (introEnd > f0) drawing.intro.append(made);
            else drawing.main.append(made);
        }
    }

    const double bottom = H - 2, rise = waveH - 4;
    if (fadeIn > 0)
        for (int i = 0; i <= 40; ++i) {
            const double p = i / 40.0;
            drawing.fadeInCurve << QPointF(x(v.cueIn + p * fadeIn), bottom - shape(p) * rise);
        }
    // The same 41-point curve mirrored: shape(1 - p) runs down from full height at the fade's
    // start to the bottom at the end.
    if (fadesOut)
        for (int i = 0; i <= 40; ++i) {
            const double p = i / 40.0;
            drawing.fadeOutCurve << QPointF(x(fadeOutAt + p * (v.end - fadeOutAt)), bottom - shape(1 - p) * rise);
        }
    return drawing;
}

LaneWaveform::LaneWaveform(QWidget* parent) : QWidget(parent) {
    // Mouse events pass through to the widget beneath.
    setAttribute(Qt::WA_TransparentForMouseEvents);
}

void LaneWaveform::setValue(const Value& value) {
    if (value == shown) return;
    shown = value;
    stale = true;
    update();
}

void LaneWaveform::paintEvent(QPaintEvent*) {
    // The ratio is compared as well, since a move to a screen with another scale can leave the
    // size in points unchanged.
    if (stale || pictureSize != size() || pictureRatio != devicePixelRatioF()) drawPicture();
    QPainter painter(this);
    painter.drawImage(0, 0, picture);
}

void LaneWaveform::drawPicture() {
    stale = false;
    pictureSize = size();
    pictureRatio = devicePixelRatioF();
    ++renderCount;
    const QSize device = size() * pictureRatio;
    if (picture.size() != device) picture = QImage(device, QImage::Format_ARGB32_Premultiplied);
    // Lets QPainter work in points on a picture sized in device pixels; blendBars() applies the
    // same ratio by hand.
    picture.setDevicePixelRatio(pictureRatio);
    // The image is reused while its size stays the same, so the old drawing has to be wiped before
    // anything is blended over it.
    picture.fill(Qt::transparent);
    QPainter painter(&picture);
    painter.setRenderHint(QPainter::Antialiasing);
    const double W = width(), H = height();
    const Drawing drawing = draw(shown, W, H);

    QColor tint = shown.color;
    tint.setAlphaF(0.06f);
    painter.fillRect(drawing.tint, tint);
    if (drawing.hasGuides) {
        QColor guide = EditorStyle::guide();
        guide.setAlphaF(0.75f);
        QPen dashed(guide, 1, Qt::CustomDashLine, Qt::FlatCap, Qt::MiterJoin);
        dashed.setDashPattern({4, 3});
        painter.setPen(dashed);
        painter.drawLines(drawing.guides, 2);
    }
    // The tint and guides are drawn even while the waveform is absent; only the bars give way to
    // this caption.
    if (!shown.wave) {
        painter.setPen(palette().color(QPalette::PlaceholderText));
        QFont caption = font();
        caption.setPixelSize(11);
        painter.setFont(caption);
        const double mid = fadeBand + (H - fadeBand) / 2;
        painter.drawText(QRectF(0, mid - 10, W, 20), Qt::AlignCenter, L("Waveform laden…"));
    }
    // The bars are blended straight into the picture: one bar per column, whole pixels.
    // QPainter's per-rectangle cost in this Qt (several microseconds each) would make a
    // lane of 1700 columns take many milliseconds.
    painter.end();
    // Each column is in just one of the three lists, so their order does not matter; what matters
    // is that they come after the tint and before the fade curves.
    blendBars(picture, drawing.outside, EditorStyle::wave(), 0.18f);
    blendBars(picture, drawing.main, EditorStyle::wave(), 0.85f);
    blendBars(picture, drawing.intro, EditorStyle::guide(), 0.9f);
    painter.begin(&picture);
    // begin() resets the painter's state, so the hint set earlier no longer holds.
    painter.setRenderHint(QPainter::Antialiasing);
    if (!drawing.fadeInCurve.isEmpty() || !drawing.fadeOutCurve.isEmpty()) {
        QPainterPath fades;
        fades.addPolygon(drawing.fadeInCurve);
        fades.addPolygon(drawing.fadeOutCurve);
        painter.setBrush(Qt::NoBrush);
        painter.setPen(QPen(Theme::warn(), 2));
        painter.drawPath(fades);
    }
}

} // namespace vorn
