#pragma once

#include <QObject>
#include <QPointer>
#include <functional>
#include <optional>

class QWidget;

namespace vorn {

// Zoom and pan of a timeline by the scroll wheel and by pinching, while the pointer is
// over it: vertical scrolling (or any scrolling with Alt) zooms about the pointer,
// horizontal scrolling pans. Handled events go no further; elsewhere events pass.
class ScrollZoomModifier : public QObject {
    Q_OBJECT
public:
    // Pan in points, zoom factor, and the anchor as a fraction of the width (0…1).
    using Handler = std::function<void(double dx, double factor, double fraction)>;
    ScrollZoomModifier(QWidget& target, Handler handler);

    const std::optional<double>& hoverX() const { return hover; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    double anchor() const;

    QPointer<QWidget> target;
    Handler handler;
    std::optional<double> hover;
};

} // namespace vorn
