#pragma once

#include "Plugins/PluginInfo.h"

#include <QList>
#include <QString>
#include <QStringList>
#include <optional>

namespace vorn {

// Finds the effect plug-ins that can be added to a chain, reading files only: no
// plug-in code runs while scanning. LV2 plug-ins come from lilv (not instruments, one
// or two audio inputs and outputs), VST3 classes from each bundle's moduleinfo.json.
// Runs on the scan's own thread; touches nothing shared but the log.
class PluginScanner {
public:
    static constexpr qint64 largestModuleInfo = 1024 * 1024;

    // A lilv world keeps every description it has read until it is freed, and a large
    // plug-in collection brings tens of megabytes of them: the scan reads them in fresh
    // worlds, each about this many bytes of description files (a file shared by several
    // plug-ins counted once).
    static constexpr qint64 descriptionBytesPerWorld = qint64(1) << 20;
    static QList<PluginInfo> scanLV2(qint64 bytesPerWorld = descriptionBytesPerWorld);
    // "/usr/lib/vst3", "/usr/local/lib/vst3", then "~/.vst3"; tests put others in their place.
    static QStringList vst3Folders();
    static void setVST3Folders(std::optional<QStringList> folders);
    static QList<PluginInfo> scanVST3();
    static QList<PluginInfo> classesIn(const QString& bundle);
    // LV2 before VST3, then by lower-cased name; equal names keep the order they were found in.
    static void sort(QList<PluginInfo>& list);
};

} // namespace vorn
