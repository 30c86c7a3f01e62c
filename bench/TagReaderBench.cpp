// Reading the tags of a few hundred files per format: our reader against TagLib alone on
// the same files, fully tagged, with a title and an artist only (as most ripped and bought
// files are) and without tags. The files are written once per run by ffmpeg into a
// temporary folder (one source file per format and kind, copied), so both readers meet
// the page cache alike.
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
    QStringList codec;
    QStringList tagWriter; // what makes ffmpeg write a tag at all
    QStringList tempo;     // the tempo as this format's tag writer takes it
};

const std::vector<Format>& formats() {
    static const std::vector<Format> list{
        {"mp3", {}, {}, {"-metadata", "TBPM=120"}},
        {"wav", {}, {}, {}},
        {"aiff", {}, {"-write_id3v2", "1"}, {"-metadata", "TBPM=120"}},
        {"flac", {}, {}, {"-metadata", "BPM=120"}},
        {"m4a", {"-c:a", "aac"}, {}, {"-metadata", "tmpo=120"}},
        {"ogg", {"-c:a", "libvorbis"}, {}, {"-metadata", "BPM=120"}},
    };
    return list;
}

// Every field; title and artist only; no tags at all (and no encoder's name either).
const char* const kinds[] = {"full", "sparse", "bare"};

QStringList tagArguments(const Format& format, const QString& kind) {
    static const QStringList sparse{"-metadata", "title=Titel", "-metadata", "artist=Artiest"};
    static const QStringList rest{"-metadata", "album=Album", "-metadata", "genre=(17)", "-metadata",
                                  "date=2003-05-01"};
    if (kind == QLatin1String("full")) return format.codec + format.tagWriter + sparse + rest + format.tempo;
    if (kind == QLatin1String("sparse")) return format.codec + format.tagWriter + sparse;
    QStringList bare = format.codec + QStringList{"-map_metadata", "-1", "-fflags", "+bitexact"};
    if (QLatin1String(format.extension) == QLatin1String("mp3")) bare << "-id3v2_version" << "0";
    return bare;
}

// The generated files, by extension and kind ("mp3/sparse"); made on first use and removed at exit.
const std::map<QString, QStringList>& corpus() {
    static QTemporaryDir dir;
    static const std::map<QString, QStringList> files = [] {
        std::map<QString, QStringList> made;
        for (const Format& format : formats()) {
            for (const char* kindName : kinds) {
                const QString ext = QString::fromLatin1(format.extension), kind = QString::fromLatin1(kindName);
                const QString source = dir.filePath("bron-" + kind + "." + ext);
                QProcess ffmpeg;
                ffmpeg.start("ffmpeg", QStringList{"-nostdin", "-loglevel", "error", "-y", "-f", "lavfi", "-i",
                                                   "sine=frequency=440:duration=3"} +
                                           tagArguments(format, kind) + QStringList{source});
                if (!ffmpeg.waitForFinished(60000) || ffmpeg.exitCode() != 0) {
                    std::fprintf(stderr, "ffmpeg could not write %s %s\n", format.extension, kindName);
                    continue;
                }
                for (int i = 0; i < filesPerFormat; ++i) {
                    const QString copy = dir.filePath(QStringLiteral("nummer-%1-%2.%3").arg(kind).arg(i).arg(ext));
                    QFile::copy(source, copy);
                    made[ext + "/" + kind].append(copy);
                }
            }
        }
        return made;
    }();
    return files;
}

template <typename Reader> void readAll(benchmark::State& state, const QString& set, Reader reader) {
    const auto found = corpus().find(set);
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
    for (const char* kind : kinds) {
        for (const Format& format : formats()) {
            const QString set = QString::fromLatin1(format.extension) + "/" + QString::fromLatin1(kind);
            const std::pair<const char*, void (*)(const QString&)> readers[] = {
                {"FileTagParser/", ownReader}, {"TagLibAlone/", tagLibAlone}, {"TagReader/", tagReader}};
            for (const auto& [name, reader] : readers) {
                auto run = [set, reader](benchmark::State& s) { readAll(s, set, reader); };
                benchmark::RegisterBenchmark((name + set).toStdString().c_str(), run)
                    ->Unit(benchmark::kMillisecond);
            }
        }
    }
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
