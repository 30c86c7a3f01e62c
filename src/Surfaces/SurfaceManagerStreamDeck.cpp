// The Stream Deck half of the surface manager: every key carries one action code of a
// layout stored per model, and shows the face of that action as a JPEG image sent only
// when the face changed.
#include "Surfaces/SurfaceManager.h"

#include "Core/AppLanguage.h"
#include "Core/Settings.h"
#include "Playout/Actions/SurfaceActions.h"
#include "Playout/Jingles/JingleBank.h"
#include "Playout/Station/Station.h"
#include "Surfaces/StreamDeckRenderer.h"
#include "Surfaces/StreamDeckReports.h"

#include <QJsonArray>

namespace vorn {

namespace {

// A stored layout is a JSON list of texts; anything else counts as no layout.
std::optional<QStringList> storedLayout(const QString& modelID) {
    const std::optional<QJsonDocument> stored =
        Settings::json(SurfaceManager::Keys::streamDeckLayout(modelID));
    if (!stored || !stored->isArray()) return std::nullopt;
    QStringList codes;
    for (const QJsonValue& entry : stored->array()) {
        if (!entry.isString()) return std::nullopt;
        codes << entry.toString();
    }
    return codes;
}

void storeLayout(const QString& modelID, const QStringList& codes) {
    Settings::setJson(SurfaceManager::Keys::streamDeckLayout(modelID),
                      QJsonDocument(QJsonArray::fromStringList(codes)));
}

} // namespace

QStringList SurfaceManager::streamDeckLayout(const QString& modelID) {
    const int count = StreamDeckModel::keyCount(modelID);
    QStringList codes = storedLayout(modelID).value_or(StreamDeckModel::defaultLayout(modelID));
    while (codes.size() < count) codes << QString();
    return codes.mid(0, count);
}

void SurfaceManager::setStreamDeckAction(const QString& modelID, int key, const SurfaceAction& action) {
    QStringList codes = streamDeckLayout(modelID);
    if (key < 0 || key >= codes.size()) return;
    codes[key] = action.code();
    storeLayout(modelID, codes);
    emit settingsChanged();
    refreshAll();
}

void SurfaceManager::streamDeckAllJingles(const QString& modelID) {
    QStringList codes;
    for (int n = 1; n <= StreamDeckModel::keyCount(modelID); ++n)
        codes << (n <= JingleBank::slotCount ? QStringLiteral("J%1").arg(n) : QString());
    storeLayout(modelID, codes);
    emit settingsChanged();
    refreshAll();
}

void SurfaceManager::useDefaultStreamDeckLayout(const QString& modelID) {
    Settings::remove(Keys::streamDeckLayout(modelID));
    emit settingsChanged();
    refreshAll();
}

void SurfaceManager::handleStreamDeck(SurfaceDevice& unit, const StreamDeckModel& model,
                                      const QByteArray& report) {
    const std::optional<std::vector<bool>> keys = StreamDeckReports::keys(report, model);
    if (!keys) return;
    const QStringList layout = streamDeckLayout(model.id);
    for (int key = 0; key < int(keys->size()); ++key) {
        const bool down = (*keys)[size_t(key)];
        if (unit.held.count(key)) {
            if (!down) unit.held.erase(key); // nothing is carried out on release
            continue;
        }
        if (!down) continue;
        const SurfaceAction action(layout.value(key));
        unit.held[key] = action;
        setLastEvent(L("%1: toets %2 → %3").arg(model.name).arg(key + 1).arg(action.label()));
        SurfaceActions::press(action, station());
    }
    refreshStreamDeck(unit, model);
}

void SurfaceManager::refreshStreamDeck(SurfaceDevice& unit, const StreamDeckModel& model) {
    const QStringList layout = streamDeckLayout(model.id);
    const Station& s = station();
    for (int key = 0; key < layout.size(); ++key) {
        const KeyFace face = KeyFace::make(SurfaceAction(layout[key]), unit.held.count(key) > 0, s);
        if (const auto sent = unit.faces.find(key); sent != unit.faces.end() && sent->second == face)
            continue;
        // Recorded before it is drawn: an image that cannot be drawn is not tried again
        // until the face changes.
        unit.faces[key] = face;
        unit.enqueue([face, key, size = model.px, turned = model.rotate180](HidDevice& device) {
            if (const std::optional<QByteArray> image = StreamDeckRenderer::jpeg(face, size, turned))
                sendImage(*image, key, device);
        });
    }
}

void SurfaceManager::sendImage(const QByteArray& jpeg, int key, HidDevice& device) {
    for (const QByteArray& report : StreamDeckReports::image(jpeg, key)) device.write(report);
}

} // namespace vorn
