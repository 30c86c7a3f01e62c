#include "Library/TrackDatabase.h"

// Interface placeholder: bodies follow.
namespace vorn {
TrackDatabase& TrackDatabase::shared() {
    static TrackDatabase* instance = new TrackDatabase(filePath());
    return *instance;
}
std::unique_ptr<TrackDatabase> TrackDatabase::openSeparate(const QString& path) {
    return std::unique_ptr<TrackDatabase>(new TrackDatabase(path));
}
TrackDatabase::TrackDatabase(const QString& path) : databasePath(path), queue(QStringLiteral("nl.vorn.playout.database")) {}
TrackDatabase::~TrackDatabase() = default;
QString TrackDatabase::filePath() { return {}; }
void TrackDatabase::waitForWrites() {}
void TrackDatabase::registerItem(const PlaylistItem&) {}
void TrackDatabase::saveEdited(const PlaylistItem&) {}
std::optional<TrackDatabase::Record> TrackDatabase::record(const QString&, double) { return {}; }
QList<LibraryTrack> TrackDatabase::allTracks() { return {}; }
QSet<QString> TrackDatabase::knownPaths() { return {}; }
void TrackDatabase::deleteTracks(const QStringList&) {}
QStringList TrackDatabase::folders() { return {}; }
void TrackDatabase::addFolder(const QString&) {}
void TrackDatabase::removeFolder(const QString&) {}
void TrackDatabase::setCategory(const QStringList&, const std::optional<QString>&) {}
void TrackDatabase::updateTags(const QStringList&, const TagEdit&) {}
void TrackDatabase::setIntro(const QString&, std::optional<double>) {}
void TrackDatabase::setTagBPM(const QString&, double) {}
void TrackDatabase::setMeasuredBPM(const QString&, double) {}
void TrackDatabase::updateLoudness(const QString&, double, std::optional<double>) {}
void TrackDatabase::setNotes(const QString&, const QString&) {}
std::optional<TrackDatabase::InfoRecord> TrackDatabase::info(const QString&) { return {}; }
void TrackDatabase::setInfo(const QString&, const QString&) {}
void TrackDatabase::markPlayed(const QString&) {}
void TrackDatabase::addHistory(const PlaylistItem&, const QDateTime&, double, const QString&) {}
QList<TrackDatabase::HistoryEntry> TrackDatabase::history(const QDateTime&, const QDateTime&) { return {}; }
void TrackDatabase::resetLastPlayed(const std::optional<QStringList>&) {}
bool TrackDatabase::exportCSV(const QString&) { return false; }
bool TrackDatabase::exportCopy(const QString&) { return false; }
qint64 TrackDatabase::sizeOnDisk() const { return 0; }
TrackDatabase::MaintenanceResult TrackDatabase::maintenance() { return {}; }
bool TrackDatabase::maintenanceDue() const { return false; }
void TrackDatabase::maintenanceIfDue() {}
QString TrackDatabase::csvField(const QString& text) { return text; }
QString TrackDatabase::csvInfoText(const QString& info) { return info; }
} // namespace vorn
