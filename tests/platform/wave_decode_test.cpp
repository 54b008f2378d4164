/*
 * Feeds hand-built RIFF files to DecodeWave and checks the samples, the stated format and the
 * refusals. The fixtures turn format fields and chunks into bytes, and single bytes or size fields
 * are then altered to get the case wanted. Accepted layouts, refused ones and ADPCM lengths are
 * listed in tables; after them, whole waves are cut at each length and damaged at random. A
 * successful decode must give one or two channels, whole frames and a rate within the limits,
 * while a refused one leaves no samples behind.
 */
#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

#include "platform/wave_decode.h"
#include "platform/wave_fixtures.h"

namespace kibbo::platform {
namespace {

using kibbo::testing::AdpcmWave;
using kibbo::testing::FmtChunk;
using kibbo::testing::FormatFields;
using kibbo::testing::Pcm16Wave;
using kibbo::testing::Pcm8Wave;
using kibbo::testing::PutLe;
using kibbo::testing::RiffBytes;
using kibbo::testing::WaveChunk;

// stated replaces the size written in the chunk header, so a chunk can claim more than it holds;
// left out, the header is to fit the body.
WaveChunk Data(std::vector<uint8_t> body, std::optional<uint32_t> stated = {}) {
    return {"data", std::move(body), stated};
}

// Builds the 22 bytes (2 + 4 + 2 + 14) that follow cbSize in an extensible format chunk. subFormat
// takes over the part of the format tag, so 1 means PCM and 3 means float.
std::vector<uint8_t> ExtensibleExtra(uint16_t validBits, uint16_t subFormat) {
    std::vector<uint8_t> x;
    PutLe(x, validBits, 2);
    PutLe(x, 3, 4);  // channel mask
    PutLe(x, subFormat, 2);
    x.insert(x.end(), {0x00, 0x00, 0x00, 0x00, 0x10, 0x00, 0x80, 0x00, 0x00, 0xAA, 0x00, 0x38, 0x9B, 0x71});
    return x;
}

TEST(WaveDecode, PcmSamplesBecomeSigned16BitsInterleaved) {
    DecodedWave w;
    ASSERT_TRUE(DecodeWave(Pcm16Wave(22050, 2, {1, -2, 32767, -32768}), w));
    EXPECT_EQ(w.Encoding, WaveEncoding::Pcm16);
    EXPECT_EQ(w.Channels, 2);
    EXPECT_EQ(w.SampleRate, 22050);
    EXPECT_EQ(w.Samples, (std::vector<int16_t>{1, -2, 32767, -32768}));

    // 8-bit samples are unsigned with their middle at 128, and each becomes (value - 128) * 256: 0
    // gives -32768, 128 gives 0 and 255 gives 127 * 256 = 32512. Decoding into the used w also
    // shows that the earlier samples are replaced.
    WaveChunk data = Data({0x00, 0x80, 0xFF});
    ASSERT_TRUE(DecodeWave(RiffBytes({FmtChunk({1, 1, 8000, 1, 8, {}}), data}), w));
    EXPECT_EQ(w.Encoding, WaveEncoding::Pcm8);
    EXPECT_EQ(w.Samples, (std::vector<int16_t>{-32768, 0, 32512}));
    EXPECT_EQ(w.Frames(), 3);
    EXPECT_EQ(w.LengthMs(), 1u);  // 3/8000 s, rounded up
}

TEST(WaveDecode, ChunkLayoutsOtherWritersProduce) {
    const WaveChunk fmt = FmtChunk({1, 1, 11025, 2, 16, {}});
    const WaveChunk data = Data({1, 0, 2, 0});
    const WaveChunk odd{"LIST", {'a', 'b', 'c'}, {}};  // odd size: one pad byte follows
    // Five bytes hold two 16-bit samples and one byte over, which is dropped. The odd size calls
    // for a pad byte, and pop_back takes that away without changing the sizes in the headers.
    std::vector<uint8_t> unpadded = RiffBytes({fmt, Data({1, 0, 2, 0, 3})});
    unpadded.pop_back();  // the last chunk's pad byte is missing
    std::vector<uint8_t> trailing = RiffBytes({fmt, data});
    // A cut unknown chunk after the wave, inside the RIFF size.
    trailing.insert(trailing.end(), {'j', 'u', 'n', 'k', 0xFF, 0, 0, 0, 1});
    // The RIFF size counts what follows its own 8-byte header and is stored at bytes 4 to 7,
    // lowest byte first. It has to take in the added chunk, which claims 255 bytes and has one.
    const uint32_t trailingSize = uint32_t(trailing.size() - 8);
    for (int i = 0; i < 4; ++i) trailing[4 + size_t(i)] = uint8_t(trailingSize >> (8 * i));
    // An empty Extra vector writes a cbSize of 0, while the {} of fmt leaves the field out; both
    // are valid for PCM.
    std::vector<uint8_t> extra16 = RiffBytes({FmtChunk({1, 1, 11025, 2, 16, std::vector<uint8_t>{}}), data});
    struct Case {
        const char* Name;
        std::vector<uint8_t> Bytes;
        size_t Samples;
    };
    const std::vector<Case> cases = {
        {"odd chunk before fmt", RiffBytes({odd, fmt, data}), 2},
        {"data before fmt", RiffBytes({data, fmt}), 2},
        {"fact ignored for PCM", RiffBytes({fmt, {"fact", {9, 0, 0, 0}, {}}, data}), 2},
        {"missing last pad byte", unpadded, 2},
        {"cut unknown chunk at the end", trailing, 2},
        {"RIFF size past the end of the bytes", RiffBytes({fmt, data}, 1000), 2},
        {"second data chunk ignored", RiffBytes({fmt, data, Data({9, 9, 9, 9, 9, 9})}), 2},
        {"empty cbSize", extra16, 2},
        {"extensible PCM", RiffBytes({FmtChunk({0xFFFE, 1, 11025, 2, 16, ExtensibleExtra(16, 1)}), data}), 2},
        {"empty data", RiffBytes({fmt, Data({})}), 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Name);
        DecodedWave w;
        ASSERT_TRUE(DecodeWave(c.Bytes, w));
        EXPECT_EQ(w.Samples.size(), c.Samples);
        // Comparing the values as well shows that the samples came from the right chunk, and not
        // from the second data chunk's nines.
        if (c.Samples == 2) {
            EXPECT_EQ(w.Samples, (std::vector<int16_t>{1, 2}));
        }
    }
}

TEST(WaveDecode, AnythingElseIsRefused) {
    const WaveChunk fmt = FmtChunk({1, 1, 11025, 2, 16, {}});
    const WaveChunk data = Data({1, 0, 2, 0});
    // Puts another format in front of the same good data, so the format alone decides the refusal.
    auto withFmt = [&](FormatFields f) { return RiffBytes({FmtChunk(f), data}); };
    // Makes a mono IMA file of one zeroed block. With 64 bytes, 4 are header and 60 hold two
    // samples each; with the header's own sample that is 121, so the 122 used below is one too
    // many.
    auto ima = [](uint16_t bits, uint16_t blockAlign, uint16_t perBlock) {
        FormatFields f{0x11, 1, 11025, blockAlign, bits, std::vector<uint8_t>{}};
        PutLe(*f.Extra, perBlock, 2);
        return RiffBytes({FmtChunk(f), Data(std::vector<uint8_t>(blockAlign, 0))});
    };
    std::vector<uint8_t> badIndex = AdpcmWave(false, 1, 11025, 64, 2, 0, {}, 1);
    // The IMA step table has 89 entries, 0 to 88, so 89 is the first bad index. It sits in the
    // second block, so the first one decodes well before the refusal.
    badIndex[badIndex.size() - 64 + 2] = 89;  // the second block's step index
    std::vector<uint8_t> badPredictor = AdpcmWave(true, 2, 11025, 64, 2, 0, {}, 1);
    // A stereo MS block starts with one predictor byte for each channel, so offset 1 is the right
    // one. Seven coefficient pairs allow 0 to 6.
    badPredictor[badPredictor.size() - 64 + 1] = 7;  // the right channel's predictor of 7 coefficients
    FormatFields noCoefs{2, 1, 11025, 64, 4, std::vector<uint8_t>{}};
    // 116 is the right count for a mono block of 64 bytes: 7 of header, 57 * 2 samples and the 2
    // in the header. That leaves the coefficient count of 0 as the fault.
    PutLe(*noCoefs.Extra, 116, 2);
    PutLe(*noCoefs.Extra, 0, 2);
    std::vector<uint8_t> notWave = Pcm16Wave(11025, 1, {1});
    // Bytes 8 to 11 hold the form type WAVE, and this turns it into AAVE.
    notWave[8] = 'A';
    WaveChunk shortFmt = fmt;
    // 14 bytes end just before the bits per sample, the last field of a plain format chunk.
    shortFmt.Body.resize(14);
    WaveChunk bigCb = fmt;
    bigCb.Body.insert(bigCb.Body.end(), {8, 0, 1, 2});  // cbSize 8 with 2 bytes after it

    struct Case {
        const char* Name;
        std::vector<uint8_t> Bytes;
    };
    // A second argument to RiffBytes states the RIFF size. In the case of 4 + 24 + 8 + 2, that
    // covers WAVE, the whole fmt chunk, the data header and two of the four data bytes, so the
    // data runs past it although the bytes are there.
    const std::vector<Case> cases = {
        {"empty", {}},
        {"only the RIFF header", RiffBytes({})},
        {"not WAVE", notWave},
        {"RIFF size under 4", RiffBytes({fmt, data}, 3)},
        {"no fmt", RiffBytes({data})},
        {"no data", RiffBytes({fmt})},
        {"fmt under 16 bytes", RiffBytes({shortFmt, data})},
        {"cbSize past the fmt chunk", RiffBytes({bigCb, data})},
        {"data size past the end", RiffBytes({fmt, Data({1, 0, 2, 0}, 6)})},
        {"fmt size past the end", RiffBytes({{"fmt ", fmt.Body, 4000}})},
        {"data past the RIFF size", RiffBytes({fmt, data}, 4 + 24 + 8 + 2)},
        {"no channels", withFmt({1, 0, 11025, 2, 16, {}})},
        {"three channels", withFmt({1, 3, 11025, 6, 16, {}})},
        {"rate 0", withFmt({1, 1, 0, 2, 16, {}})},
        {"rate a million", withFmt({1, 1, 1000000, 2, 16, {}})},
        {"24-bit PCM", withFmt({1, 1, 11025, 3, 24, {}})},
        {"PCM block align not the frame size", withFmt({1, 1, 11025, 4, 16, {}})},
        {"another format", withFmt({0x55, 1, 11025, 1, 0, {}})},
        {"extensible float", RiffBytes({FmtChunk({0xFFFE, 1, 11025, 4, 32, ExtensibleExtra(32, 3)}), data})},
        {"extensible with fewer valid bits",
         RiffBytes({FmtChunk({0xFFFE, 1, 11025, 2, 16, ExtensibleExtra(12, 1)}), data})},
        {"IMA of 3 bits", ima(3, 64, 0)},
        {"IMA block smaller than its header", ima(4, 3, 0)},
        {"IMA more samples per block than fit", ima(4, 64, 122)},
        {"IMA step index past the table", badIndex},
        {"MS predictor past the coefficients", badPredictor},
        {"MS without coefficients", RiffBytes({FmtChunk(noCoefs), Data(std::vector<uint8_t>(64, 0))})},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Name);
        DecodedWave w;
        // Left-over samples show that a refusal empties the result, and doesn't merely leave it
        // alone.
        w.Samples = {1, 2, 3};
        EXPECT_FALSE(DecodeWave(c.Bytes, w));
        EXPECT_TRUE(w.Samples.empty());
        EXPECT_EQ(w.Channels, 0);
    }
}

TEST(WaveDecode, AdpcmLengthIsTheFactChunkBoundedByTheBlocks) {
    // IMA mono, 64-byte blocks of 121 frames; MS stereo, 64-byte blocks of 52 frames.
    struct Case {
        bool Ms;
        uint16_t Channels;
        int Blocks;
        size_t Partial;
        std::optional<uint32_t> Fact;
        int64_t Frames;
    };
    // Without a fact chunk the length comes from the blocks. In IMA mono, 10 further bytes are 4
    // of header and 6 of data, giving 1 + 12 = 13 frames: 3 * 121 + 13 = 376. Stereo IMA data goes
    // in groups of 8 bytes for 8 frames, so 64 bytes give 57 and 24 give 17: 2 * 57 + 17 = 131. A
    // fact count can shorten the result but not lengthen it, so 400 yields the 232 + 6 = 238 of
    // the blocks.
    const Case cases[] = {
        {false, 1, 3, 0, {}, 363},  {false, 1, 3, 0, 300, 300}, {false, 1, 3, 0, 5000, 363}, {false, 1, 3, 0, 0, 0},
        {false, 1, 3, 10, {}, 376}, {false, 1, 3, 3, {}, 363},  // a cut block's header alone is not enough
        {false, 2, 2, 24, {}, 131}, {true, 2, 3, 0, {}, 156},   {true, 2, 3, 0, 100, 100},   {true, 2, 3, 20, {}, 164},
        {true, 1, 2, 9, 400, 238},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message()
                     << (c.Ms ? "MS " : "IMA ") << c.Channels << "ch " << c.Blocks << "+" << c.Partial);
        DecodedWave w;
        ASSERT_TRUE(DecodeWave(AdpcmWave(c.Ms, c.Channels, 22050, 64, c.Blocks, c.Partial, c.Fact, 7), w));
        EXPECT_EQ(w.Encoding, c.Ms ? WaveEncoding::MsAdpcm : WaveEncoding::ImaAdpcm);
        EXPECT_EQ(w.Frames(), c.Frames);
        // Samples counts the channels separately: 131 stereo frames are 262 samples.
        EXPECT_EQ(w.Samples.size(), size_t(c.Frames) * c.Channels);
    }
}

TEST(WaveDecode, AdpcmBlockHeadersGiveTheFirstSamples) {
    // IMA: the header's predictor is the block's first frame. MS: sample 2 then sample 1.
    std::vector<uint8_t> ima = AdpcmWave(false, 2, 11025, 64, 1, 0, 1, 3);
    const size_t imaBlock = ima.size() - 64;
    ima[imaBlock] = 0x34, ima[imaBlock + 1] = 0x12;      // left 0x1234
    ima[imaBlock + 4] = 0xFE, ima[imaBlock + 5] = 0xFF;  // right -2
    DecodedWave w;
    ASSERT_TRUE(DecodeWave(ima, w));
    EXPECT_EQ(w.Samples, (std::vector<int16_t>{0x1234, -2}));

    // Here the fact count is 2, since an MS header carries two samples. In mono they follow the
    // predictor byte and the two bytes of the delta.
    std::vector<uint8_t> ms = AdpcmWave(true, 1, 11025, 64, 1, 0, 2, 3);
    const size_t msBlock = ms.size() - 64;
    ms[msBlock + 3] = 100, ms[msBlock + 4] = 0;  // sample 1
    ms[msBlock + 5] = 200, ms[msBlock + 6] = 0;  // sample 2
    ASSERT_TRUE(DecodeWave(ms, w));
    EXPECT_EQ(w.Samples, (std::vector<int16_t>{200, 100}));
}

// One valid wave for each supported encoding and for the extensible form, with ADPCM in mono and
// stereo, most with a cut last block. A new base must keep its data chunk last and of even size: a
// missing final pad byte is accepted, so an odd one would break the test of cuts.
std::vector<std::vector<uint8_t>> FuzzBases() {
    std::vector<int16_t> ramp;
    // Runs from -30000 to 199 * 300 - 30000 = 29700, which stays within 16 bits.
    for (int i = 0; i < 200; ++i) ramp.push_back(int16_t(i * 300 - 30000));
    return {
        Pcm16Wave(22050, 2, ramp),
        Pcm8Wave(11025, 1, 150, 0x90),
        RiffBytes({FmtChunk({0xFFFE, 2, 44100, 4, 16, ExtensibleExtra(16, 1)}), Data(std::vector<uint8_t>(400, 7))}),
        AdpcmWave(false, 1, 11025, 256, 3, 40, 700, 11),
        AdpcmWave(false, 2, 22050, 512, 2, 100, {}, 12),
        AdpcmWave(true, 1, 22050, 256, 3, 30, 1200, 13),
        AdpcmWave(true, 2, 44100, 512, 2, 0, 900, 14),
    };
}

void ExpectSound(const DecodedWave& w, size_t inputSize) {
    // Has to come first, because the next line divides by Channels. A failed ASSERT leaves just
    // this function; the caller's loop goes on.
    ASSERT_TRUE(w.Channels == 1 || w.Channels == 2);
    ASSERT_EQ(w.Samples.size() % size_t(w.Channels), 0u);
    // Never more than 4-bit ADPCM's four samples for every input byte.
    ASSERT_LE(w.Samples.size(), 4 * inputSize);
    ASSERT_GE(w.SampleRate, MinWaveRate);
    ASSERT_LE(w.SampleRate, MaxWaveRate);
}

TEST(WaveDecode, EveryCutOfAWaveIsRefused) {
    // The data chunk comes last in each base, so every shorter prefix claims more than it holds.
    for (const auto& base : FuzzBases()) {
        DecodedWave w;
        // The whole wave must decode, or the refusals below would prove nothing about the cuts.
        ASSERT_TRUE(DecodeWave(base, w));
        for (size_t size = 0; size < base.size(); ++size) {
            const std::vector<uint8_t> cut(base.begin(), base.begin() + std::ptrdiff_t(size));
            ASSERT_FALSE(DecodeWave(cut, w)) << size << " of " << base.size();
        }
    }
}

TEST(WaveDecode, RandomDamageNeverReadsOutsideTheBytes) {
    // Seeded: bit flips, most of them in the headers, and stated sizes made large or small.
    const uint32_t seed = 0x5EED0406;
    // The standard fixes the numbers this generator yields, and they are used raw, since the
    // library's distributions may differ between platforms. A seed therefore gives the same damage
    // everywhere.
    std::mt19937 random(seed);
    const auto bases = FuzzBases();
    int decoded = 0;
    for (int round = 0; round < 6000; ++round) {
        // A copy, so that damage doesn't pile up in the base from round to round.
        std::vector<uint8_t> bytes = bases[size_t(round) % bases.size()];
        const int flips = 1 + int(random() % 6);
        for (int i = 0; i < flips; ++i) {
            // One flip in four may land anywhere; the others stay in the first 96 bytes, where the
            // headers are.
            const size_t span = random() % 4 == 0 ? bytes.size() : std::min<size_t>(bytes.size(), 96);
            bytes[random() % span] ^= uint8_t(1u << (random() % 8));
        }
        if (random() % 8 == 0) {
            // A stated size of a chunk replaced outright.
            const size_t at = 4 + 4 * (random() % std::min<size_t>(20, bytes.size() / 4 - 1));
            // Half of these are any 32-bit number and half are below 128, to try sizes far past
            // the end as well as ones that are a little off.
            const uint32_t v = random() % 2 ? uint32_t(random()) : uint32_t(random() % 128);
            for (int b = 0; b < 4; ++b) bytes[at + size_t(b)] = uint8_t(v >> (8 * b));
        }
        DecodedWave w;
        // Either answer is allowed, as a flip may do no harm; what is accepted must still hold
        // together.
        if (DecodeWave(bytes, w)) {
            ++decoded;
            ExpectSound(w, bytes.size());
        }
    }
    // Flips in sample data keep a wave sound; the run must have gone past the headers.
    EXPECT_GT(decoded, 100) << "seed " << seed;
}

}  // namespace
}  // namespace kibbo::platform
