#include "Audio/Decks/DecoderFrameSource.h"

#include "Audio/Analysis/AnalysisPass.h"
#include "Audio/Engine/AudioFileDecoder.h"
#include "ImportTestSupport.h"
#include "support/TestEnvironment.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

using namespace vorn;
using namespace vorn::test;

namespace {

std::vector<float> planarAt(AudioFileDecoder& decoder, qint64 frame, uint32_t count) {
    std::vector<float> left(count), right(count), interleaved;
    float* out[2] = {left.data(), right.data()};
    EXPECT_TRUE(decoder.seek(frame));
    const uint32_t got = decoder.read(out, count);
    for (uint32_t i = 0; i < got; ++i) {
        interleaved.push_back(left[i]);
        interleaved.push_back(right[i]);
    }
    return interleaved;
}

} // namespace

// The measures' file URLs open through the decoder: the same length, and after a
// seek the same frames, interleaved, as the decoder gives a deck; so does the stretch
// that one read of the whole file for the batch's measures keeps in memory. Addresses and what is no regular file open as nothing.
TEST(DecoderFrameSource, MeasuresReadTheFramesTheDecoderPlays) {
    const QString folder = TestEnvironment::home() + "/Bron";
    const QString path = makeFile(folder + "/stereo.mp3",
                                  "aevalsrc=0.5*sin(2*PI*441*t)|0.3*sin(2*PI*1234*t):s=44100:d=3");
    DecoderFrameSource::install();
    auto source = AudioFrameSource::open(QUrl::fromLocalFile(path));
    ASSERT_TRUE(source);
    auto decoder = AudioFileDecoder::open(QFile::encodeName(path).toStdString()).decoder;
    ASSERT_TRUE(decoder);
    EXPECT_EQ(source->lengthFrames(), decoder->length());
    EXPECT_EQ(source->sampleRate(), 44100);
    EXPECT_EQ(source->channelCount(), 2);
    AnalysisPass::Request request;
    request.introCueIn = 0;
    auto pass = AnalysisPass::run(QUrl::fromLocalFile(path), request);
    ASSERT_TRUE(pass && pass->introSource);
    EXPECT_EQ(pass->introSource->lengthFrames(), decoder->length());
    AudioFrameSource* memory = pass->introSource.get();

    for (const qint64 at : {qint64(0), qint64(1151), qint64(70000), qint64(decoder->length() - 300)}) {
        SCOPED_TRACE(at);
        const std::vector<float> expected = planarAt(*decoder, at, 20000); // more than one chunk
        for (AudioFrameSource* reader : {source.get(), memory}) {
            std::vector<float> got(20000 * 2);
            ASSERT_TRUE(reader->seek(at));
            const qint64 n = reader->read(got.data(), 20000);
            ASSERT_EQ(n * 2, qint64(expected.size()));
            got.resize(size_t(n) * 2);
            EXPECT_EQ(got, expected);
        }
    }
    EXPECT_FALSE(source->seek(-1));
    EXPECT_FALSE(source->seek(source->lengthFrames() + 1));

    ASSERT_EQ(::mkfifo(QFile::encodeName(folder + "/pijp.mp3").constData(), 0600), 0);
    EXPECT_FALSE(AudioFrameSource::open(QUrl::fromLocalFile(folder + "/pijp.mp3")));
    EXPECT_FALSE(AudioFrameSource::open(QUrl("http://127.0.0.1:9/stream.mp3")));
    EXPECT_FALSE(AudioFrameSource::open(QUrl::fromLocalFile(folder + "/weg.mp3")));
}
