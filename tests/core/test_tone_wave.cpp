// The tone generator, checked on the samples it would play: pitch by zero
// crossings, length by sample count, clean edges; and the ALSA output on
// devices that need no sound card.

#include <gtest/gtest.h>

#include <QFile>
#include <QTemporaryDir>
#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "platform/tone_output.h"
#include "tone_wave.h"

namespace {

std::vector<std::int16_t> AllSamples(ToneWave& wave, std::size_t chunk) {
    std::vector<std::int16_t> all;
    std::vector<std::int16_t> buffer(chunk);
    while (const std::size_t n = wave.Fill(buffer))
        all.insert(all.end(), buffer.begin(), buffer.begin() + n);
    return all;
}

int ZeroCrossings(const std::vector<std::int16_t>& samples) {
    int crossings = 0;
    int previousSign = 0;
    for (const std::int16_t s : samples) {
        const int sign = (s > 0) - (s < 0);
        if (sign == 0) continue;
        if (previousSign != 0 && sign != previousSign) ++crossings;
        previousSign = sign;
    }
    return crossings;
}

struct ToneCase {
    std::uint32_t frequency;
    std::uint32_t durationMs;
    std::uint32_t rate;
};

class ToneWaveTable : public testing::TestWithParam<ToneCase> {};

TEST_P(ToneWaveTable, PitchAndLengthMatch) {
    const ToneCase c = GetParam();
    ToneWave wave(c.frequency, c.durationMs, c.rate);
    const std::uint64_t frames = static_cast<std::uint64_t>(c.durationMs) * c.rate / 1000;
    EXPECT_EQ(wave.TotalFrames(), frames);

    // Odd chunk sizes: the phase must run on across pieces.
    const std::vector<std::int16_t> samples = AllSamples(wave, 997);
    ASSERT_EQ(samples.size(), frames);
    EXPECT_EQ(wave.RemainingFrames(), 0U);
    const double expected = 2.0 * c.frequency * c.durationMs / 1000.0;
    EXPECT_NEAR(ZeroCrossings(samples), expected, 2.0);

    ToneWave whole(c.frequency, c.durationMs, c.rate);
    EXPECT_EQ(AllSamples(whole, static_cast<std::size_t>(frames)), samples);

    const int peak = std::abs(*std::max_element(
        samples.begin(), samples.end(), [](int a, int b) { return std::abs(a) < std::abs(b); }));
    EXPECT_NEAR(peak, ToneWave::kAmplitude * 32767, 0.02 * 32767);
    // Faded edges: no jump from silence to full swing.
    EXPECT_LT(std::abs(samples.front()), 200);
    EXPECT_LT(std::abs(samples.back()), 200);
}

INSTANTIATE_TEST_SUITE_P(Table, ToneWaveTable,
                         testing::Values(ToneCase{880, 250, 48000}, ToneCase{880, 250, 44100},
                                         ToneCase{440, 1000, 8000}, ToneCase{3000, 40, 48000},
                                         ToneCase{50, 2000, 22050}));

TEST(ToneWave, UnplayableFrequenciesGiveSilenceOfTheSameLength) {
    for (const std::uint32_t frequency : {0U, 24000U, 65535U}) {
        ToneWave wave(frequency, 100, 48000);
        const auto samples = AllSamples(wave, 512);
        EXPECT_EQ(samples.size(), 4800U) << frequency;
        EXPECT_TRUE(std::all_of(samples.begin(), samples.end(), [](auto s) { return s == 0; }))
            << frequency;
    }
}

// The longest duration the interface allows must not be generated up front.
TEST(ToneWave, LongestToneIsProducedPieceByPiece) {
    ToneWave wave(880, 0xFFFFFFFFU, 48000);
    EXPECT_EQ(wave.TotalFrames(), 0xFFFFFFFFULL * 48);
    std::vector<std::int16_t> buffer(4096);
    EXPECT_EQ(wave.Fill(buffer), buffer.size());
    EXPECT_EQ(ToneWave(880, 0, 48000).TotalFrames(), 0U);
    EXPECT_EQ(ToneWave(880, 1, 1000).TotalFrames(), 1U);
}

// ALSA's file plugin over its null device records what a card would get;
// the recording must be the whole tone, at its pitch, also for a tone longer
// than the device buffer, which has to be fed piece by piece.
TEST(ToneOutput, HandsTheWholeToneToTheDevice) {
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    for (const std::uint32_t durationMs : {250U, 3000U}) {
        const QString recording = dir.filePath(QStringLiteral("tone%1.raw").arg(durationMs));
        const QByteArray device = "file:FILE=" + QFile::encodeName(recording) + ",FORMAT=raw";
        tone_output::ToneOutput output;
        if (!output.Start(880, durationMs, device.constData())) {
            GTEST_SKIP() << "ALSA file/null devices unavailable";
        }
        EXPECT_TRUE(output.Playing());
        while (output.Feed()) {
        }
        const std::uint64_t frames = std::uint64_t{durationMs} * output.SampleRate() / 1000;
        EXPECT_EQ(output.FramesWritten(), frames);
        output.Stop();
        EXPECT_FALSE(output.Playing());
        EXPECT_FALSE(output.Feed());

        QFile file(recording);
        ASSERT_TRUE(file.open(QIODevice::ReadOnly));
        const QByteArray bytes = file.readAll();
        std::vector<std::int16_t> samples(static_cast<std::size_t>(bytes.size()) / 2);
        std::memcpy(samples.data(), bytes.constData(), samples.size() * 2);
        EXPECT_EQ(samples.size(), frames);
        EXPECT_NEAR(ZeroCrossings(samples), 2.0 * 880 * durationMs / 1000, 2.0);
    }
}

TEST(ToneOutput, MissingDeviceFailsWithoutHoldingAnything) {
    tone_output::ToneOutput output;
    EXPECT_FALSE(output.Start(880, 250, "kelmora_no_such_device"));
    EXPECT_FALSE(output.Playing());
    EXPECT_FALSE(output.Feed());
    output.Stop();
}

}  // namespace
