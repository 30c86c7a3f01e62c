#pragma once

#include <QPointer>
#include <QSize>
#include <QString>
#include <QWidget>
#include <functional>
#include <optional>

class QGridLayout;
class QSpacerItem;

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
    // The window's own least size; the window grows beyond it to what its content needs
    // (its texts in the language in force), so at its least size it cuts nothing off.
    void setLeastSize(QSize size);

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
    QGridLayout* grid;
    QSpacerItem* least; // shares the content's cell, so the window is as big as the larger
    bool restoring = false;
};

} // namespace vorn
