#pragma once

#include <QPointer>
#include <QString>
#include <QWidget>
#include <functional>
#include <optional>

namespace vorn {

using AuxClose = std::function<void()>; // closes the panel the content was built for
using AuxContent = std::function<QWidget*(const AuxClose&)>;

// One auxiliary panel: a top-level window that tells the manager when it closes, keeps its
// frame under its autosave name and can build its content again.
class AuxPanel : public QWidget {
    Q_OBJECT
public:
    AuxPanel(AuxContent content, AuxClose close, std::optional<QString> autosave);

    QWidget* content() const { return body; }
    void buildContent();
    void releaseContent();
    const std::optional<QString>& autosaveName() const { return autosave; }
    void restoreFrame();
    static QString frameKey(const QString& autosave);

signals:
    void closing(AuxPanel* panel);

protected:
    void closeEvent(QCloseEvent* event) override;
    void moveEvent(QMoveEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    void saveFrame();

    AuxContent builder;
    AuxClose closer;
    std::optional<QString> autosave;
    QPointer<QWidget> body;
    bool restoring = false;
};

} // namespace vorn
