#include "Audio/Engine/AudioFileDecoder.h"

#include "EngineTestFiles.h"

#include <QFileInfo>
#include <QTemporaryDir>
#include <chrono>
#include <cmath>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>

using namespace vorn;
using namespace vorn::test;

namespace {

// What a case's length must be: the source's, the one the container declares, or
// what ffmpeg's own decode delivers (where the codec's frames pass the source's end
// and no container says by how much).
// An Ogg page whose end stamp was moved trims what it states from the end, which
// ffmpeg's own decode may leave on: within the last packets.
enum class Length { source, container, decoded, trimmedDecoded };

struct Case {
    const char* name;
    const char* file;
    QStringList codec;
    bool lossless;
    Length length = Length::source;
    int rate = 44100; // the file's rate
    QStringList remux = {}; // applied to the encoded file, its packets copied
};

// Every second packet's stamp 448 samples late, as another encoder wrote them:
// packet lengths of 1472 and 576 where every AAC frame holds 1024 samples.
const QStringList unevenStamps{"-bsf:a", "setts=pts=PTS+if(mod(N\\,2)\\,448\\,0):dts=DTS+if(mod(N\\,2)\\,448\\,0)"};

// The stream length the container declares, as ffprobe reads it.
int64_t declaredLength(const QString& path) {
    QProcess probe;
    probe.start("ffprobe", {"-v", "error", "-select_streams", "a:0", "-show_entries", "stream=duration_ts", "-of",
                            "default=nw=1:nk=1", path});
    probe.waitForFinished(10000);
    return probe.readAllStandardOutput().trimmed().toLongLong();
}

const Case cases[] = {
    {"wav", "signal.wav", {"-c:a", "pcm_s16le"}, true},
    {"flac", "signal.flac", {"-c:a", "flac"}, true},
    {"mp3", "signal.mp3", {"-c:a", "libmp3lame", "-b:a", "192k"}, false},
    {"m4a", "signal.m4a", {"-c:a", "aac", "-b:a", "192k"}, false, Length::container},
    // Packets without lengths: placed by their time stamps, the end found by decoding.
    {"alacInCaf", "signal.caf", {"-c:a", "alac"}, true},
    // Millisecond time stamps, or a 90 kHz clock that rounds every packet: the
    // codec's own frame lengths count.
    {"ac3", "signal.ac3", {"-c:a", "ac3"}, false, Length::decoded},
    {"aacInMatroska", "aac.mka", {"-c:a", "aac"}, false, Length::decoded},
    {"flacInMatroska", "signal.mka", {"-c:a", "flac"}, true},
    {"vorbisInMatroska", "vorbis.mka", {"-c:a", "libvorbis"}, false, Length::decoded},
    // Ogg's time stamps, with the priming and the end trim its pages state.
    {"vorbisInOgg", "signal.ogg", {"-c:a", "libvorbis", "-q:a", "4"}, false},
    {"opusInOgg", "signal.opus", {"-c:a", "libopus", "-b:a", "128k", "-ar", "48000"}, false, Length::decoded, 48000},
    // Stamps that disagree with the frames by less than a frame: the samples follow
    // each other as decoded.
    {"m4aWithUnevenStamps", "uneven.m4a", {"-c:a", "aac", "-b:a", "192k"}, false, Length::container, 44100, unevenStamps},
    {"vorbisInOggWithUnevenStamps", "uneven.ogg", {"-c:a", "libvorbis", "-q:a", "4"}, false, Length::trimmedDecoded,
     44100, unevenStamps},
};

constexpr int rate = 44100;
constexpr int64_t sourceFrames = 200003; // not a multiple of any codec's frame size

std::vector<std::vector<float>> readAll(AudioFileDecoder& decoder, uint32_t chunk) {
    std::vector<std::vector<float>> result(decoder.format().channels);
    std::vector<float> buffers[2] = {std::vector<float>(chunk), std::vector<float>(chunk)};
    float* out[2] = {buffers[0].data(), buffers[1].data()};
    for (;;) {
        const uint32_t n = decoder.read(out, chunk);
        for (size_t c = 0; c < result.size(); ++c) result[c].insert(result[c].end(), out[c], out[c] + n);
        if (n < chunk) break;
    }
    return result;
}

float largestDifference(const std::vector<float>& a, size_t aFrom, const std::vector<float>& b, size_t bFrom,
                        size_t count) {
    float worst = 0;
    for (size_t i = 0; i < count; ++i) worst = std::max(worst, std::fabs(a[aFrom + i] - b[bFrom + i]));
    return worst;
}

class Decoder : public ::testing::TestWithParam<Case> {
protected:
    static void SetUpTestSuite() {
        folder = new QTemporaryDir;
        for (const Case& c : cases) {
            const QString made = c.remux.isEmpty() ? folder->filePath(c.file) : folder->filePath(QString("encoded-") + c.file);
            ASSERT_TRUE(makeSignalFile(made, rate, sourceFrames, c.codec)) << c.name;
            if (!c.remux.isEmpty()) {
                ASSERT_TRUE(runFfmpeg(QStringList{"-i", made, "-c", "copy"} + c.remux + QStringList{folder->filePath(c.file)}))
                    << c.name;
            }
        }
    }
    static void TearDownTestSuite() {
        delete folder;
        folder = nullptr;
    }
    static QString file(const Case& c) { return folder->filePath(c.file); }
    static QTemporaryDir* folder;
};
QTemporaryDir* Decoder::folder = nullptr;

} // namespace

// The whole file equals ffmpeg's own decode, frame for frame, and the codec's
// priming and padding are gone: the length is the source's.
TEST_P(Decoder, DeliversWhatFfmpegDecodesWithoutPrimingOrPadding) {
    const Case& c = GetParam();
    auto opened = AudioFileDecoder::open(file(c).toStdString());
    ASSERT_TRUE(opened.decoder) << opened.error;
    AudioFileDecoder& decoder = *opened.decoder;
    EXPECT_EQ(decoder.format(), (AudioFormat{double(c.rate), 2}));
    const auto reference = ffmpegDecode(file(c), 2);
    ASSERT_EQ(reference.size(), 2u);
    ASSERT_GE(int64_t(reference[0].size()), decoder.length());
    // MP4 states its own length in the edit list (FFmpeg's muxer writes it a few
    // frames short); the decoder honours what the container says.
    const int64_t source = sourceFrames * c.rate / rate;
    switch (c.length) {
    case Length::source: EXPECT_EQ(decoder.length(), source); break;
    case Length::container: EXPECT_EQ(decoder.length(), declaredLength(file(c))); break;
    case Length::decoded: EXPECT_EQ(decoder.length(), int64_t(reference[0].size())); break;
    case Length::trimmedDecoded: EXPECT_GE(decoder.length(), int64_t(reference[0].size()) - 2048); break;
    }
    ASSERT_GT(decoder.length(), source - (c.length == Length::trimmedDecoded ? 2048 : 50));

    const auto ours = readAll(decoder, 1000);
    ASSERT_EQ(int64_t(ours[0].size()), decoder.length());
    for (int ch = 0; ch < 2; ++ch)
        EXPECT_LE(largestDifference(ours[size_t(ch)], 0, reference[size_t(ch)], 0, ours[0].size()), 1e-6f)
            << "channel " << ch;
    EXPECT_FALSE(decoder.hadDecodeError());
    // Reading at the end gives nothing more.
    float scratch[2][8];
    float* out[2] = {scratch[0], scratch[1]};
    EXPECT_EQ(decoder.read(out, 8), 0u);
}

// A seek lands on the exact frame, forwards, backwards, near the start and at
// the very end, whatever the codec's frame size.
TEST_P(Decoder, SeeksLandOnTheExactFrame) {
    const Case& c = GetParam();
    auto opened = AudioFileDecoder::open(file(c).toStdString());
    ASSERT_TRUE(opened.decoder) << opened.error;
    AudioFileDecoder& decoder = *opened.decoder;
    const auto whole = readAll(decoder, 4096);
    const int64_t length = decoder.length();
    ASSERT_EQ(int64_t(whole[0].size()), length);

    // Moved stamps can state a length past the source's end, where the AAC tail is
    // noise that a restart decodes differently: there the comparison ends.
    const int64_t end = c.remux.isEmpty() ? length : std::min(length, sourceFrames * c.rate / rate);
    const int64_t targets[] = {66150, 1, 0, 150000, 1151, 1152, 1024, 2047, 99999, 100500, 5000, length - 17};
    std::vector<float> left(3000), right(3000);
    float* out[2] = {left.data(), right.data()};
    for (const int64_t target : targets) {
        ASSERT_TRUE(decoder.seek(target)) << target;
        EXPECT_EQ(decoder.position(), target);
        const uint32_t n = decoder.read(out, 3000);
        ASSERT_EQ(int64_t(n), std::min<int64_t>(3000, length - target)) << target;
        // Lossless codecs are bit-exact; lossy ones re-converge within the pre-roll
        // (AAC's noise substitution draws from a generator that a restart resets).
        const float tolerance = c.lossless ? 0.0f : 1e-4f;
        const auto compared = size_t(std::clamp<int64_t>(end - target, 0, n));
        EXPECT_LE(largestDifference(left, 0, whole[0], size_t(target), compared), tolerance) << c.name << " at " << target;
        EXPECT_LE(largestDifference(right, 0, whole[1], size_t(target), compared), tolerance) << c.name << " at " << target;
    }
    EXPECT_TRUE(decoder.seek(length + 100)); // clamped to the end
    EXPECT_EQ(decoder.position(), length);
    EXPECT_EQ(decoder.read(out, 10), 0u);
}

INSTANTIATE_TEST_SUITE_P(Formats, Decoder, ::testing::ValuesIn(cases),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(AudioFileDecoder, MonoStaysMonoAndManyChannelsBecomeStereo) {
    QTemporaryDir folder;
    const QString mono = folder.filePath("mono.wav"), surround = folder.filePath("six.flac");
    ASSERT_TRUE(runFfmpeg({"-f", "lavfi", "-i", "sine=f=500:r=22050:d=1", "-c:a", "pcm_s16le", mono}));
    ASSERT_TRUE(runFfmpeg({"-f", "lavfi", "-i", "sine=f=500:r=48000:d=1", "-af", "pan=5.1|c0=c0|c1=c0|c2=c0|c3=c0|c4=c0|c5=c0",
                           "-c:a", "flac", surround}));
    auto a = AudioFileDecoder::open(mono.toStdString());
    ASSERT_TRUE(a.decoder) << a.error;
    EXPECT_EQ(a.decoder->format(), (AudioFormat{22050, 1}));
    EXPECT_EQ(a.decoder->length(), 22050);
    auto b = AudioFileDecoder::open(surround.toStdString());
    ASSERT_TRUE(b.decoder) << b.error;
    EXPECT_EQ(b.decoder->format(), (AudioFormat{48000, 2}));
    EXPECT_EQ(b.decoder->length(), 48000);
    const auto stereo = readAll(*b.decoder, 512);
    const auto reference = ffmpegDecode(surround, 2);
    ASSERT_EQ(stereo[0].size(), reference[0].size());
    EXPECT_LE(largestDifference(stereo[0], 0, reference[0], 0, stereo[0].size()), 1e-5f);
}

// What cannot be read is refused with a reason, and a FIFO or device is refused at
// once instead of hanging the reader.
TEST(AudioFileDecoder, RefusesWhatIsNoReadableAudioFile) {
    QTemporaryDir folder;
    const std::string fifo = folder.filePath("pipe.mp3").toStdString();
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    const std::string garbage = folder.filePath("noise.mp3").toStdString();
    {
        FILE* f = std::fopen(garbage.c_str(), "wb");
        for (int i = 0; i < 5000; ++i) std::fputc((i * 7919) & 0xff, f);
        std::fclose(f);
    }
    const std::string empty = folder.filePath("empty.wav").toStdString();
    std::fclose(std::fopen(empty.c_str(), "wb"));

    const struct {
        std::string path;
        const char* error;
    } refused[] = {
        {folder.filePath("missing.mp3").toStdString(), "Bestand bestaat niet"},
        {fifo, "Geen gewoon bestand (map, apparaat of pipe)"},
        {folder.path().toStdString(), "Geen gewoon bestand (map, apparaat of pipe)"},
        {"/dev/zero", "Geen gewoon bestand (map, apparaat of pipe)"},
        {garbage, "Bestandsformaat niet herkend"},
        {empty, "Bestandsformaat niet herkend"},
    };
    for (const auto& r : refused) {
        const auto start = std::chrono::steady_clock::now();
        auto opened = AudioFileDecoder::open(r.path);
        EXPECT_FALSE(opened.decoder) << r.path;
        EXPECT_EQ(opened.error, r.error) << r.path;
        EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(5)) << r.path;
    }
}

namespace {
std::string truncatedCopy(const QString& from, const QString& to, double fraction) {
    QFile::remove(to);
    EXPECT_TRUE(QFile::copy(from, to));
    EXPECT_TRUE(QFile::resize(to, qint64(double(QFileInfo(from).size()) * fraction)));
    return to.toStdString();
}
} // namespace

// A file cut off in the middle of a frame ends at its last whole frame: that is
// its length and what it plays, exactly as ffmpeg decodes it, with no silence
// counted for the frame that cannot be decoded.
TEST(AudioFileDecoder, ACutOffFileEndsAtItsLastWholeFrame) {
    QTemporaryDir folder;
    const struct {
        const char* file;
        QStringList codec;
    } cut[] = {
        {"whole.flac", {"-c:a", "flac"}},
        {"whole.aac", {"-c:a", "aac", "-b:a", "128k", "-f", "adts"}},
        {"whole.mp3", {"-c:a", "libmp3lame", "-b:a", "128k"}},
        {"whole.ogg", {"-c:a", "libvorbis"}},
    };
    for (const auto& c : cut) {
        SCOPED_TRACE(c.file);
        const QString whole = folder.filePath(c.file);
        ASSERT_TRUE(makeSignalFile(whole, rate, sourceFrames, c.codec));
        const std::string path = truncatedCopy(whole, folder.filePath(QString("cut-") + c.file), 0.6);
        auto opened = AudioFileDecoder::open(path);
        ASSERT_TRUE(opened.decoder) << opened.error;
        AudioFileDecoder& decoder = *opened.decoder;
        const auto reference = ffmpegDecode(QString::fromStdString(path), 2);
        ASSERT_EQ(reference.size(), 2u);
        EXPECT_EQ(decoder.length(), int64_t(reference[0].size()));
        EXPECT_LT(decoder.length(), sourceFrames * 7 / 10);
        const auto ours = readAll(decoder, 1000);
        ASSERT_EQ(int64_t(ours[0].size()), decoder.length());
        EXPECT_FALSE(decoder.hadDecodeError());
        EXPECT_LE(largestDifference(ours[0], 0, reference[0], 0, ours[0].size()), 1e-6f);
        // The last frames are reached by a seek as well.
        const int64_t near = decoder.length() - 300;
        ASSERT_TRUE(decoder.seek(near));
        std::vector<float> left(400), right(400);
        float* out[2] = {left.data(), right.data()};
        ASSERT_EQ(decoder.read(out, 400), 300u);
        EXPECT_LE(largestDifference(left, 0, ours[0], size_t(near), 300), 1e-4f);
    }
    // A header and not one whole frame: no audio at all.
    const std::string header = truncatedCopy(folder.filePath("whole.flac"), folder.filePath("head.flac"), 0.0);
    QFile::resize(QString::fromStdString(header), 1000);
    auto none = AudioFileDecoder::open(header);
    EXPECT_FALSE(none.decoder);
    EXPECT_FALSE(none.error.empty());
}

// GSM in AIFF-C: 160-frame blocks, and the header states where the audio ends
// within the last one (ffmpeg reads the count as blocks and plays all of them).
TEST(AudioFileDecoder, TheFrameCountAnAiffHeaderStatesEndsTheFile) {
    QTemporaryDir folder;
    const QString path = folder.filePath("speech.aiff");
    ASSERT_TRUE(writeGsmAiff(path, 7954));
    auto opened = AudioFileDecoder::open(path.toStdString());
    ASSERT_TRUE(opened.decoder) << opened.error;
    AudioFileDecoder& decoder = *opened.decoder;
    EXPECT_EQ(decoder.format(), (AudioFormat{8000, 1}));
    EXPECT_EQ(decoder.length(), 7954);
    const auto reference = ffmpegDecode(path, 1);
    ASSERT_EQ(reference.size(), 1u);
    ASSERT_EQ(reference[0].size(), 8000u);
    const auto ours = readAll(decoder, 512);
    ASSERT_EQ(ours[0].size(), 7954u);
    EXPECT_LE(largestDifference(ours[0], 0, reference[0], 0, 7954), 1e-6f);
    ASSERT_TRUE(decoder.seek(7900));
    float scratch[100];
    float* out[1] = {scratch};
    ASSERT_EQ(decoder.read(out, 100), 54u);
    EXPECT_LE(largestDifference(std::vector<float>(scratch, scratch + 54), 0, reference[0], 7900, 54), 1e-6f);
}
