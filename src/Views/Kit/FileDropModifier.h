#pragma once

#include <QList>
#include <QObject>
#include <QPointer>
#include <QUrl>
#include <functional>

class QMimeData;
class QWidget;

namespace vorn {

// Makes any widget a drop target for files: while a drag that carries file URLs hovers,
// a 2-point accent outline shows over it; a drop hands the file URLs to `onDrop` on the
// main thread, after the drop has been accepted. Drags of anything else are refused.
// Which of the files are audio is the callback's business.
class FileDropModifier : public QObject {
    Q_OBJECT
public:
    using OnDrop = std::function<void(QList<QUrl>)>;

    static FileDropModifier* apply(QWidget* target, OnDrop onDrop);

    bool targeted() const { return hovering; }
    double outlineWidth() const { return hovering ? 2.0 : 0.0; }

    static bool carriesFiles(const QMimeData* data);
    static QList<QUrl> fileURLs(const QMimeData* data);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    FileDropModifier(QWidget* target, OnDrop onDrop);
    void setTargeted(bool on);

    QPointer<QWidget> target;
    QPointer<QWidget> outline;
    OnDrop onDrop;
    bool hovering = false;
};

} // namespace vorn
