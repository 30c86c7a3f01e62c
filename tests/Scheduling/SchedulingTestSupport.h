#pragma once

// Each case starts with an empty data folder (where the scheduling files lie beside the
// track database), Dutch texts and no tempo thresholds.
#include "Core/AppLanguage.h"
#include "Core/Settings.h"
#include "Library/TrackDatabase.h"
#include "Scheduling/ProgramClock.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <gtest/gtest.h>

namespace vorn::test {

class SchedulingFolder : public ::testing::Test {
protected:
    void SetUp() override {
        clearFolder();
        AppLanguage::shared().set(QStringLiteral("nl"));
        Settings::remove(Tempo::slowBelowKey);
        Settings::remove(Tempo::upFromKey);
    }
    void TearDown() override {
        AppLanguage::shared().set(QStringLiteral("nl"));
        clearFolder();
    }

    static QString dataFolder() { return QFileInfo(TrackDatabase::fileURL().toLocalFile()).path(); }
    static QString filePath(const QString& name) { return dataFolder() + QLatin1Char('/') + name; }
    static void writeFile(const QString& name, const QByteArray& bytes) {
        QFile file(filePath(name));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        ASSERT_EQ(file.write(bytes), bytes.size());
    }
    static QByteArray readFile(const QString& name) {
        QFile file(filePath(name));
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    }
    static bool exists(const QString& name) { return QFileInfo::exists(filePath(name)); }
    static void remove(const QString& name) { QFile::remove(filePath(name)); }

private:
    // Only the scheduling files and what was kept aside of them: the track database
    // beside them may be open.
    static void clearFolder() {
        QDir folder(dataFolder());
        folder.mkpath(QStringLiteral("."));
        for (const char* name : {"events", "clocks", "weekplan", "downloads"})
            for (const QFileInfo& entry :
                 folder.entryInfoList({QString::fromLatin1(name) + QStringLiteral(".json*")},
                                      QDir::AllEntries | QDir::System | QDir::Hidden)) {
                if (entry.isDir() && !entry.isSymLink()) QDir(entry.filePath()).removeRecursively();
                else QFile::remove(entry.filePath());
            }
    }
};

} // namespace vorn::test
