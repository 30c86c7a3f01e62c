/*
 * Turns an existing widget into a file drop target by filtering its events, so the widget needs no
 * subclass. The filter and the outline are children of the target and go when it goes. Drag and
 * drop events end here and do not reach the target's own handlers, while a resize is merely
 * observed and passed on. The same test for local file URLs decides at enter, move and drop.
 */
#include "Views/Kit/FileDropModifier.h"

#include "Views/Kit/Theme.h"

#include <QDragEnterEvent>
#include <QDropEvent>
#include <QMimeData>
#include <QPainter>
#include <QPainterPath>
#include <QWidget>

namespace vorn {

namespace {

// The outline is drawn by a child that covers the target and lets every mouse event through.
class DropOutline : public QWidget {
public:
    explicit DropOutline(QWidget* parent) : QWidget(parent) {
        setAttribute(Qt::WA_TransparentForMouseEvents);
        setAttribute(Qt::WA_NoSystemBackground);
        hide();
    }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setPen(QPen(Theme::accent(), 2));
        painter.setBrush(Qt::NoBrush);
        // The pen is 2 wide and centred on the path, so the rectangle moves in by 1 to keep the
        // whole stroke inside the widget.
        painter.drawRoundedRect(QRectF(rect()).adjusted(1, 1, -1, -1), 6, 6);
    }
};

} // namespace

FileDropModifier* FileDropModifier::apply(QWidget* target, OnDrop onDrop) {
    // The target owns the new object as its QObject parent, so the caller need not delete the
    // returned pointer.
    return new FileDropModifier(target, std::move(onDrop));
}

FileDropModifier::FileDropModifier(QWidget* widget, OnDrop callback)
    : QObject(widget), target(widget), outline(new DropOutline(widget)), onDrop(std::move(callback)) {
    widget->setAcceptDrops(true);
    widget->installEventFilter(this);
}

bool FileDropModifier::carriesFiles(const QMimeData* data) { return !fileURLs(data).isEmpty(); }

QList<QUrl> FileDropModifier::fileURLs(const QMimeData* data) {
    QList<QUrl> files;
    if (!data || !data->hasUrls()) return files;
    // A mixed drag keeps its local files: two files and one web link give two URLs, and the drag
    // still counts as carrying files.
    for (const QUrl& url : data->urls())
        if (url.isLocalFile()) files.push_back(url);
    return files;
}

void FileDropModifier::setTargeted(bool on) {
    hovering = on;
    if (!outline) return;
    if (on) {
        outline->setGeometry(target->rect());
        outline->raise();
        outline->show();
    } else {
        outline->hide();
    }
}

bool FileDropModifier::eventFilter(QObject* watched, QEvent* event) {
    if (watched != target) return false;
    switch (event->type()) {
    case QEvent::DragEnter: {
        auto* drag = static_cast<QDragEnterEvent*>(event);
        if (!carriesFiles(drag->mimeData())) {
            drag->ignore();
            return true;
        }
        drag->acceptProposedAction();
        setTargeted(true);
        return true;
    }
    case QEvent::DragMove: {
        auto* drag = static_cast<QDragMoveEvent*>(event);
        if (carriesFiles(drag->mimeData())) drag->acceptProposedAction();
        else drag->ignore();
        return true;
    }
    case QEvent::DragLeave:
        setTargeted(false);
        return true;
    case QEvent::Drop: {
        auto* drop = static_cast<QDropEvent*>(event);
        // Qt sends no DragLeave after a drop, so the outline goes here, also when the drop is then
        // refused.
        setTargeted(false);
        QList<QUrl> files = fileURLs(drop->mimeData());
        if (files.isEmpty()) {
            drop->ignore();
            return true;
        }
        drop->acceptProposedAction();
        // The drop is answered first; the files follow on the main queue.
        QMetaObject::invokeMethod(
            this, [this, files = std::move(files)] { if (onDrop) onDrop(files); }, Qt::QueuedConnection);
        return true;
    }
    case QEvent::Resize:
        // No layout manages the outline, so it follows the target's size by hand.
        if (outline) outline->setGeometry(target->rect());
        return false;
    default:
        return false;
    }
}

} // namespace vorn
