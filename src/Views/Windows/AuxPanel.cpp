/*
 * Hosts one replaceable content widget in a top-level window and keeps the window's geometry as
 * text in Settings. Construction builds the content at once; a later buildContent replaces it with
 * a new widget from the same builder. Move, resize and close events all end in saveFrame, which
 * writes nothing while the window is hidden. Closing hides the window and emits a signal; deleting
 * it is left to the receiver.
 */
#include "Views/Windows/AuxPanel.h"

#include "Core/Settings.h"
#include "Views/Kit/Theme.h"

#include <QCloseEvent>
#include <QGridLayout>
#include <QGuiApplication>
#include <QLocale>
#include <QScreen>
#include <QSpacerItem>

namespace vorn {

namespace {

QString frameText(const QRect& frame) {
    const QLocale c = QLocale::c();
    return c.toString(frame.x()) + QLatin1Char(' ') + c.toString(frame.y()) + QLatin1Char(' ') +
           c.toString(frame.width()) + QLatin1Char(' ') + c.toString(frame.height());
}

// Takes exactly four integers: "10 20 800 600" gives an 800 by 600 rectangle at (10, 20), and an
// empty text gives no frame. The range check comes before the cast, so no value is cut off.
std::optional<QRect> parseFrame(const QString& text) {
    const QStringList parts = text.split(QLatin1Char(' '), Qt::SkipEmptyParts);
    if (parts.size() != 4) return std::nullopt;
    int values[4];
    for (int i = 0; i < 4; ++i) {
        const std::optional<qint64> value = Settings::parseInteger(parts.at(i));
        if (!value || *value < -100000 || *value > 100000) return std::nullopt;
        values[i] = int(*value);
    }
    if (values[2] <= 0 || values[3] <= 0) return std::nullopt;
    return QRect(values[0], values[1], values[2], values[3]);
}

} // namespace

QString AuxPanel::frameKey(const QString& autosave) { return QStringLiteral("windowFrame.") + autosave; }

AuxPanel::AuxPanel(AuxContent content, AuxClose close, std::optional<QString> name)
    : QWidget(nullptr, Qt::Window), builder(std::move(content)), closer(std::move(close)), autosave(std::move(name)) {
    // An auxiliary window is never the reason the program ends.
    setAttribute(Qt::WA_QuitOnClose, false);
    Theme::applyDarkScheme(this);
    grid = new QGridLayout(this);
    grid->setContentsMargins(0, 0, 0, 0);
    least = new QSpacerItem(0, 0);
    grid->addItem(least, 0, 0);
    buildContent();
}

void AuxPanel::buildContent() {
    releaseContent();
    body = builder ? builder(closer) : nullptr;
    if (body) grid->addWidget(body, 0, 0);
}

void AuxPanel::setLeastSize(QSize size) {
    least->changeSize(size.width(), size.height());
    grid->invalidate();
    grid->activate(); // the window's least size holds at once, also before it shows
}

void AuxPanel::releaseContent() {
    // Deleted at once, not deferred, so the old widget has left the grid before buildContent adds
    // the next; the QPointer turns null by itself.
    if (body) delete body.data();
}

void AuxPanel::closeEvent(QCloseEvent* event) {
    event->accept();
    saveFrame();
    emit closing(this);
}

void AuxPanel::moveEvent(QMoveEvent* event) {
    QWidget::moveEvent(event);
    saveFrame();
}

void AuxPanel::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    saveFrame();
}

void AuxPanel::saveFrame() {
    // During closeEvent the window is still visible, so the last frame is stored too.
    if (!autosave || restoring || !isVisible()) return;
    Settings::setText(AuxPanel::frameKey(*autosave), frameText(geometry()));
}

void AuxPanel::restoreFrame() {
    if (!autosave) return;
    const std::optional<QRect> saved = parseFrame(Settings::text(AuxPanel::frameKey(*autosave), QString()));
    if (!saved) return;
    // A frame saved on a screen that is gone would put the window out of sight.
    bool onScreen = false;
    for (const QScreen* screen : QGuiApplication::screens())
        onScreen = onScreen || screen->availableGeometry().intersects(*saved);
    if (!onScreen) return;
    restoring = true;
    // A saved size below the current minimum grows to it; the top-left corner stays.
    setGeometry(QRect(saved->topLeft(), saved->size().expandedTo(minimumSize())));
    restoring = false;
}

} // namespace vorn
