// Reading the tags of a few hundred files per format: our reader against TagLib alone on
// the same files. The files are written once per run by ffmpeg into a temporary folder
// (one source file per format, copied), so both readers meet the page cache alike.
#include "Library/FileTagParser.h"
#include "Library/TagReader.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>
#include <taglib/fileref.h>
#include <taglib/tpropertymap.h>

#include <cstdio>
#include <map>
#include <memory>
#include <utility>

namespace {

constexpr int filesPerFormat = 300;

struct Format {
    const char* extension;
    QStringList arguments;
};

const std::vector<Format>& formats() {
    static const QStringList tags{"-metadata", "title=Titel",    "-metadata", "artist=Artiest",
                                  "-metadata", "album=Album",    "-metadata", "genre=(17)",
                                  "-metadata", "date=2003-05-01"};
    static const std::vector<Format> list{
        {"mp3", tags + QStringList{"-metadata", "TBPM=120"}},
        {"wav", tags},
        {"aiff", QStringList{"-write_id3v2", "1"} + tags + QStringList{"-metadata", "TBPM=120"}},
        {"flac", tags + QStringList{"-metadata", "BPM=120"}},
        {"m4a", QStringList{"-c:a", "aac"} + tags + QStringList{"-metadata", "tmpo=120"}},
        {"ogg", QStringList{"-c:a", "libvorbis"} + tags + QStringList{"-metadata", "BPM=120"}},
    };
    return list;
}

// The generated files, by extension; made on first use and removed at exit.
const std::map<QString, QStringList>& corpus() {
    static QTemporaryDir dir;
    static const std::map<QString, QStringList> files = [] {
        std::map<QString, QStringList> made;
        for (const Format& format : formats()) {
            const QString ext = QString::fromLatin1(format.extension);
            const QString source = dir.filePath("bron." + ext);
            QProcess ffmpeg;
            ffmpeg.start("ffmpeg", QStringList{"-nostdin", "-loglevel", "error", "-y", "-f", "lavfi", "-i",
                                               "sine=frequency=440:duration=3"} +
                                       format.arguments + QStringList{source});
            if (!ffmpeg.waitForFinished(60000) || ffmpeg.exitCode() != 0) {
                std::fprintf(stderr, "ffmpeg could not write %s\n", format.extension);
                continue;
            }
            for (int i = 0; i < filesPerFormat; ++i) {
                const QString copy = dir.filePath(QStringLiteral("nummer-%1.%2").arg(i).arg(ext));
                QFile::copy(source, copy);
                made[ext].append(copy);
            }
        }
        return made;
    }();
    return files;
}

template <typename Reader> void readAll(benchmark::State& state, const QString& ext, Reader reader) {
    const auto found = corpus().find(ext);
    if (found == corpus().end()) {
        state.SkipWithError("no files");
        return;
    }
    for (auto _ : state)
        for (const QString& path : found->second) reader(path);
    state.SetItemsProcessed(state.iterations() * found->second.size());
}

void ownReader(const QString& path) { benchmark::DoNotOptimize(vorn::FileTagParser::read(path)); }

void tagReader(const QString& path) { benchmark::DoNotOptimize(vorn::TagReader::read(path)); }

void tagLibAlone(const QString& path) {
    const TagLib::FileRef file(QFile::encodeName(path).constData(), false);
    if (file.isNull()) return;
    benchmark::DoNotOptimize(file.file()->properties());
    benchmark::DoNotOptimize(file.tag()->year());
}

} // namespace

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    for (const Format& format : formats()) {
        const QString ext = QString::fromLatin1(format.extension);
        const std::pair<const char*, void (*)(const QString&)> readers[] = {
            {"FileTagParser/", ownReader}, {"TagLibAlone/", tagLibAlone}, {"TagReader/", tagReader}};
        for (const auto& [name, reader] : readers) {
            auto run = [ext, reader](benchmark::State& s) { readAll(s, ext, reader); };
            benchmark::RegisterBenchmark((name + ext).toStdString().c_str(), run)
                ->Unit(benchmark::kMillisecond);
        }
    }
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
