/*
 * Decodes a WAVE file held in memory into interleaved 16-bit samples, from 8 or 16-bit PCM, IMA
 * ADPCM or MS ADPCM, mono or stereo. DecodeWave has FindChunks pick views into the caller's bytes
 * and ReadFormat check the format chunk, then the format tag selects one decoder. Both ADPCM
 * decoders walk the data twice: the first pass counts frames to size the output, the second fills
 * it, and both must apply the same limits or samples would land outside the buffer. Predictor
 * state is set up afresh from each block's header, so no block depends on the one before.
 */
#include "platform/wave_decode.h"

#include <algorithm>
#include <array>
#include <cstring>
#include <limits>
#include <optional>

#include "base/byte_order.h"

namespace kibbo::platform {
namespace {

constexpr uint16_t FormatPcm = 0x0001;
constexpr uint16_t FormatMsAdpcm = 0x0002;
constexpr uint16_t FormatImaAdpcm = 0x0011;
constexpr uint16_t FormatExtensible = 0xFFFE;

// The rest of the PCM sub-format identifier of an extensible format chunk, after its first
// two bytes (the format tag).
constexpr uint8_t ExtensibleGuidTail[14] = {0x00, 0x00, 0x00, 0x00, 0x10, 0x00, 0x80,
                                            0x00, 0x00, 0xAA, 0x00, 0x38, 0x9B, 0x71};

int16_t LeS16(std::span<const uint8_t> b, size_t at) { return int16_t(LoadLe16(b, at)); }
// The caller must make sure that four bytes exist at `at`. The literal's fifth element is its
// terminator and takes no part in the comparison.
bool Tag(std::span<const uint8_t> b, size_t at, const char (&tag)[5]) { return std::memcmp(&b[at], tag, 4) == 0; }

int16_t Clamp16(int64_t v) {
    return int16_t(std::clamp<int64_t>(v, std::numeric_limits<int16_t>::min(), std::numeric_limits<int16_t>::max()));
}

struct Format {
    uint16_t Tag = 0;
    int32_t Channels = 0;
    int32_t SampleRate = 0;
    int32_t BlockAlign = 0;
    int32_t Bits = 0;
    std::span<const uint8_t> Extra;  // the bytes after cbSize, exactly cbSize of them
};

struct Chunks {
    std::span<const uint8_t> Fmt;
    std::span<const uint8_t> Data;
    // Frames per channel as the file states them; it can shorten an ADPCM decode but not lengthen
    // it, and PCM ignores it.
    std::optional<uint32_t> FactFrames;
};

// The first "fmt ", "data" and "fact" chunks inside the RIFF bounds. A chunk the game needs that
// runs past them makes the file damaged; an unknown one that does only ends the scan.
bool FindChunks(std::span<const uint8_t> bytes, Chunks& chunks) {
    if (bytes.size() < 12 || !Tag(bytes, 0, "RIFF") || !Tag(bytes, 8, "WAVE")) return false;
    const uint32_t riffSize = LoadLe32(bytes, 4);
    if (riffSize < 4) return false;
    // A RIFF size larger than the file is tolerated by stopping at the real end. The sum is made
    // in 64 bits because a size near 2^32 would wrap.
    const size_t end = size_t(std::min<uint64_t>(uint64_t(riffSize) + 8, bytes.size()));
    bool haveFmt = false;
    bool haveData = false;
    size_t pos = 12;
    // The padding step can leave pos one past end, so pos <= end has to be tested first: the
    // unsigned end - pos would wrap to a huge value.
    while (pos <= end && end - pos >= 8) {
        const size_t body = pos + 8;
        const uint32_t size = LoadLe32(bytes, pos + 4);
        const bool isFmt = Tag(bytes, pos, "fmt ");
        const bool isData = Tag(bytes, pos, "data");
        const bool isFact = Tag(bytes, pos, "fact");
        if (size > end - body) {
            if ((isFmt && !haveFmt) || (isData && !haveData) || (isFact && !chunks.FactFrames)) return false;
            break;
        }
        const auto chunk = bytes.subspan(body, size);
        if (isFmt && !haveFmt) {
            chunks.Fmt = chunk;
            haveFmt = true;
        } else if (isData && !haveData) {
            chunks.Data = chunk;
            // A fact chunk shorter than four bytes is skipped, which leaves a later one free to
            // supply the count.
            haveData = true;
        } else if (isFact && !chunks.FactFrames && size >= 4) {
            chunks.FactFrames = LoadLe32(chunk, 0);
        }
        // Chunks are padded to an even size; the pad of the last one may be missing.
        pos = body + size + (size & 1);
    }
    return haveFmt && haveData;
}

// Fills format from the chunk's fixed 16 bytes and, from 18 bytes on, the extra bytes. With a
// shorter chunk Extra stays empty, which IMA accepts and MS ADPCM, needing its coefficients there,
// rejects.
bool ReadFormat(std::span<const uint8_t> fmt, Format& format) {
    if (fmt.size() < 16) return false;
    format.Tag = LoadLe16(fmt, 0);
    format.Channels = LoadLe16(fmt, 2);
    const uint32_t rate = LoadLe32(fmt, 4);
    format.BlockAlign = LoadLe16(fmt, 12);
    format.Bits = LoadLe16(fmt, 14);
    if (fmt.size() >= 18) {
        const uint16_t extraSize = LoadLe16(fmt, 16);
        if (extraSize > fmt.size() - 18) return false;
        format.Extra = fmt.subspan(18, extraSize);
    }
    // The ADPCM decoders keep their state in arrays of two, so they rely on this limit.
    if (format.Channels < 1 || format.Channels > 2) return false;
    // The range is checked on the unsigned value, before the cast could turn a huge rate negative.
    if (rate < uint32_t(MinWaveRate) || rate > uint32_t(MaxWaveRate)) return false;
    format.SampleRate = int32_t(rate);
    if (format.Tag == FormatExtensible) {
        // Only its plain PCM sub-format, with every bit of the container valid.
        const auto& x = format.Extra;
        // 2 bytes of valid bits, 4 of channel mask and the 16-byte sub-format make 22. The
        // sub-format's first two bytes, at 6, are the tag and the tail follows at 8.
        if (x.size() < 22) return false;
        const uint16_t validBits = LoadLe16(x, 0);
        if (LoadLe16(x, 6) != FormatPcm || std::memcmp(&x[8], ExtensibleGuidTail, sizeof ExtensibleGuidTail) != 0) {
            return false;
        }
        // Zero valid bits is accepted as not stated.
        if (validBits != 0 && validBits != format.Bits) return false;
        format.Tag = FormatPcm;
    }
    return true;
}

// ---- PCM ----------------------------------------------------------------------------------

bool DecodePcm(const Format& f, std::span<const uint8_t> data, DecodedWave& out) {
    if (f.Bits != 8 && f.Bits != 16) return false;
    const int32_t bytesPerSample = f.Bits / 8;
    // Apart from consistency this keeps BlockAlign above zero for the division below. Trailing
    // bytes that do not fill a frame are dropped.
    if (f.BlockAlign != f.Channels * bytesPerSample) return false;
    const size_t frames = data.size() / size_t(f.BlockAlign);
    const size_t count = frames * size_t(f.Channels);
    out.Samples.resize(count);
    if (f.Bits == 8) {
        out.Encoding = WaveEncoding::Pcm8;
        // 8-bit samples are unsigned around 128: 0 becomes -32768, 128 becomes 0 and 255 becomes
        // 32512.
        for (size_t i = 0; i < count; ++i) out.Samples[i] = int16_t((int32_t(data[i]) - 128) * 256);
    } else {
        out.Encoding = WaveEncoding::Pcm16;
        for (size_t i = 0; i < count; ++i) out.Samples[i] = LeS16(data, 2 * i);
    }
    return true;
}

// ---- IMA ADPCM ----------------------------------------------------------------------------

constexpr std::array<int32_t, 89> ImaSteps = {
    7,    8,     9,     10,    11,    12,    13,    14,    16,    17,    19,    21,    23,    25,   28,
    31,   34,    37,    41,    45,    50,    55,    60,    66,    73,    80,    88,    97,    107,  118,
    130,  143,   157,   173,   190,   209,   230,   253,   279,   307,   337,   371,   408,   449,  494,
    544,  598,   658,   724,   796,   876,   963,   1060,  1166,  1282,  1411,  1552,  1707,  1878, 2066,
    2272, 2499,  2749,  3024,  3327,  3660,  4026,  4428,  4871,  5358,  5894,  6484,  7132,  7845, 8630,
    9493, 10442, 11487, 12635, 13899, 15289, 16818, 18500, 20350, 22385, 24623, 27086, 29794, 32767};
// The nibble's sign bit does not matter here, so the second half repeats the first: magnitudes 0
// to 3 move one step down, 4 to 7 move 2 to 8 up.
constexpr std::array<int32_t, 16> ImaIndexSteps = {-1, -1, -1, -1, 2, 4, 6, 8, -1, -1, -1, -1, 2, 4, 6, 8};

struct ImaState {
    int32_t Predictor = 0;
    int32_t Index = 0;

    // Each magnitude bit adds its own truncated part of the step. From predictor 0 and index 0
    // (step 7), nibble 7 gives 0 + 1 + 3 + 7 = 11 and moves to index 8 (step 16). One product, 15
    // * 7 / 8, would give 13, and the error would carry through the rest of the block.
    int16_t Next(uint8_t nibble) {
        const int32_t step = ImaSteps[size_t(Index)];
        int32_t diff = step >> 3;
        if (nibble & 1) diff += step >> 2;
        if (nibble & 2) diff += step >> 1;
        if (nibble & 4) diff += step;
        if (nibble & 8) diff = -diff;
        Predictor = Clamp16(int64_t(Predictor) + diff);
        Index = std::clamp(Index + ImaIndexSteps[nibble], 0, int32_t(ImaSteps.size()) - 1);
        return int16_t(Predictor);
    }
};

// Frames a block of `bytes` bytes can hold: the header's sample, then for mono two per byte,
// for stereo eight per channel in every group of 4 + 4 bytes.
int64_t ImaCapacity(int64_t bytes, int32_t channels) {
    // A mono block of 256 bytes holds 1 + 252 * 2 = 505 frames, as does a stereo one of 512.
    // Stereo bytes that do not complete a group of 8 count for nothing.
    const int64_t header = 4 * int64_t(channels);
    if (bytes < header) return 0;
    const int64_t body = bytes - header;
    return 1 + (channels == 1 ? body * 2 : body / 8 * 8);
}

bool DecodeIma(const Format& f, std::span<const uint8_t> data, std::optional<uint32_t> fact, DecodedWave& out) {
    if (f.Bits != 4) return false;
    const int32_t ch = f.Channels;
    const int64_t capacity = ImaCapacity(f.BlockAlign, ch);
    // This also rejects a BlockAlign of 0, which is a divisor below.
    if (capacity < 1) return false;
    int64_t perBlock = capacity;
    // The first extra field is the frames per block; when it is absent or 0, the block is taken as
    // full. A value above the capacity is refused, since the nibble loops would read past the
    // block.
    if (f.Extra.size() >= 2 && LoadLe16(f.Extra, 0) != 0) perBlock = LoadLe16(f.Extra, 0);
    if (perBlock > capacity) return false;

    // Whole blocks, then a cut last block for what its bytes still hold.
    const size_t blockAlign = size_t(f.BlockAlign);
    // Rounded up to include a cut block. For mono, 600 bytes in blocks of 256 make 3 blocks, the
    // last of 88 bytes: 505 + 505 + 169 = 1179 frames.
    const size_t blocks = (data.size() + blockAlign - 1) / blockAlign;
    int64_t frames = 0;
    for (size_t b = 0; b < blocks; ++b) {
        const size_t bytes = std::min(blockAlign, data.size() - b * blockAlign);
        frames += std::min(perBlock, ImaCapacity(int64_t(bytes), ch));
    }
    // Taking the smaller value drops the padding frames of the last block, and a false count
    // cannot enlarge the allocation beyond what the data holds.
    if (fact) frames = std::min<int64_t>(frames, *fact);
    out.Encoding = WaveEncoding::ImaAdpcm;
    out.Samples.resize(size_t(frames) * size_t(ch));

    int64_t frame = 0;
    for (size_t b = 0; b < blocks && frame < frames; ++b) {
        const auto block = data.subspan(b * blockAlign, std::min(blockAlign, data.size() - b * blockAlign));
        const int64_t inBlock = std::min({perBlock, ImaCapacity(int64_t(block.size()), ch), frames - frame});
        // A last block shorter than its header holds no frame, and its header must not be read.
        if (inBlock < 1) continue;
        std::array<ImaState, 2> state;
        for (int32_t c = 0; c < ch; ++c) {
            state[size_t(c)].Predictor = LeS16(block, size_t(4 * c));
            // The index is an unsigned byte, so only the upper bound needs a check before it is
            // used in ImaSteps.
            state[size_t(c)].Index = block[size_t(4 * c + 2)];
            if (state[size_t(c)].Index >= int32_t(ImaSteps.size())) return false;
            out.Samples[size_t(frame) * size_t(ch) + size_t(c)] = int16_t(state[size_t(c)].Predictor);
        }
        const auto body = block.subspan(size_t(4 * ch));
        const size_t first = size_t(frame + 1);
        const size_t count = size_t(inBlock - 1);
        if (ch == 1) {
            for (size_t i = 0; i < count; ++i) {
                const uint8_t byte = body[i / 2];
                // The low nibble is the earlier sample, the reverse of MS ADPCM.
                out.Samples[first + i] = state[0].Next(uint8_t((i & 1) ? byte >> 4 : byte & 15));
            }
        } else {
            // Groups of 8 bytes: 4 for the left channel's next 8 samples, then 4 for the right's.
            for (size_t i = 0; i < count; ++i) {
                const size_t group = i / 8;
                const size_t within = i % 8;
                for (size_t c = 0; c < 2; ++c) {
                    // For i = 10, group 1 and within 2 pick byte 9 for the left channel and byte
                    // 13 for the right, low nibble.
                    const uint8_t byte = body[group * 8 + c * 4 + within / 2];
                    out.Samples[(first + i) * 2 + c] = state[c].Next(uint8_t((within & 1) ? byte >> 4 : byte & 15));
                }
            }
        }
        frame += inBlock;
    }
    return true;
}

// ---- MS ADPCM -----------------------------------------------------------------------------

constexpr std::array<int32_t, 16> MsAdaptation = {230, 230, 230, 230, 307, 409, 512, 614,
                                                  768, 614, 512, 409, 307, 230, 230, 230};
// Real streams keep the step far below this; the bound only keeps damaged ones from overflowing.
constexpr int64_t MsMaxDelta = int64_t(1) << 24;

struct MsState {
    int32_t Coef1 = 0;
    int32_t Coef2 = 0;
    int64_t Delta = 0;
    int32_t Sample1 = 0;
    int32_t Sample2 = 0;

    // The coefficients are fixed point with 256 as 1. With samples 1000 and 900 and coefficients
    // 512 and -256 the prediction is 1100; nibble 15 means -1, so a delta of 16 gives 1084. The
    // adaptation table is indexed by the raw nibble, and the lower bound of 16 keeps delta from
    // shrinking to 0.
    int16_t Next(uint8_t nibble) {
        const int64_t predicted = (int64_t(Sample1) * Coef1 + int64_t(Sample2) * Coef2) >> 8;
        const int32_t signedNibble = nibble >= 8 ? int32_t(nibble) - 16 : int32_t(nibble);
        const int16_t sample = Clamp16(predicted + signedNibble * Delta);
        Delta = std::clamp<int64_t>((MsAdaptation[nibble] * Delta) >> 8, 16, MsMaxDelta);
        // Sample2 has to take the old Sample1 before that is overwritten.
        Sample2 = Sample1;
        Sample1 = sample;
        return sample;
    }
};

// The 7 header bytes per channel already carry two frames, and each further byte holds two
// nibbles: 256 bytes mono or 512 stereo give 500 frames.
int64_t MsCapacity(int64_t bytes, int32_t channels) {
    const int64_t header = 7 * int64_t(channels);
    if (bytes < header) return 0;
    return 2 + (bytes - header) * 2 / channels;
}

bool DecodeMs(const Format& f, std::span<const uint8_t> data, std::optional<uint32_t> fact, DecodedWave& out) {
    if (f.Bits != 4 || f.Extra.size() < 4) return false;
    const int32_t ch = f.Channels;
    const int64_t capacity = MsCapacity(f.BlockAlign, ch);
    if (capacity < 2) return false;
    int64_t perBlock = LoadLe16(f.Extra, 0);
    if (perBlock == 0) perBlock = capacity;
    if (perBlock > capacity) return false;
    const size_t coefCount = LoadLe16(f.Extra, 2);
    // Extra holds the frames per block, the number of pairs, then 4 bytes per pair, so 7 pairs
    // need 32 bytes.
    if (coefCount < 1 || f.Extra.size() < 4 + 4 * coefCount) return false;
    std::vector<std::pair<int32_t, int32_t>> coefs(coefCount);
    for (size_t i = 0; i < coefCount; ++i) coefs[i] = {LeS16(f.Extra, 4 + 4 * i), LeS16(f.Extra, 6 + 4 * i)};

    const size_t blockAlign = size_t(f.BlockAlign);
    const size_t blocks = (data.size() + blockAlign - 1) / blockAlign;
    int64_t frames = 0;
    for (size_t b = 0; b < blocks; ++b) {
        const size_t bytes = std::min(blockAlign, data.size() - b * blockAlign);
        frames += std::min(perBlock, MsCapacity(int64_t(bytes), ch));
    }
    if (fact) frames = std::min<int64_t>(frames, *fact);
    out.Encoding = WaveEncoding::MsAdpcm;
    out.Samples.resize(size_t(frames) * size_t(ch));

    int64_t frame = 0;
    for (size_t b = 0; b < blocks && frame < frames; ++b) {
        const auto block = data.subspan(b * blockAlign, std::min(blockAlign, data.size() - b * blockAlign));
        const int64_t inBlock = std::min({perBlock, MsCapacity(int64_t(block.size()), ch), frames - frame});
        if (inBlock < 1) continue;
        // Header, each field for every channel in turn: predictor, delta, sample 1, sample 2.
        std::array<MsState, 2> state;
        // In stereo the predictors are at 0 and 1, the deltas at 2 and 4, sample 1 at 6 and 8,
        // sample 2 at 10 and 12, and the nibbles start at 14.
        for (int32_t c = 0; c < ch; ++c) {
            const size_t predictor = block[size_t(c)];
            // The block chooses its pair by number, so the number is checked against the pairs
            // this file supplied.
            if (predictor >= coefs.size()) return false;
            MsState& s = state[size_t(c)];
            s.Coef1 = coefs[predictor].first;
            s.Coef2 = coefs[predictor].second;
            s.Delta = LeS16(block, size_t(ch + 2 * c));
            s.Sample1 = LeS16(block, size_t(3 * ch + 2 * c));
            s.Sample2 = LeS16(block, size_t(5 * ch + 2 * c));
        }
        // The block's first two frames are the header's samples, the older one first.
        auto put = [&](int64_t at, int32_t c, int16_t v) { out.Samples[size_t(at) * size_t(ch) + size_t(c)] = v; };
        for (int32_t c = 0; c < ch; ++c) {
            put(frame, c, int16_t(state[size_t(c)].Sample2));
            if (inBlock > 1) put(frame + 1, c, int16_t(state[size_t(c)].Sample1));
        }
        // Then nibbles, high one first; in stereo each byte is one frame, left in the high nibble.
        const auto body = block.subspan(size_t(7 * ch));
        // Signed on purpose: a block limited to one frame gives -1 here and the loop does not run.
        const int64_t count = inBlock - 2;
        for (int64_t i = 0; i < count; ++i) {
            if (ch == 1) {
                const uint8_t byte = body[size_t(i / 2)];
                put(frame + 2 + i, 0, state[0].Next(uint8_t((i & 1) ? byte & 15 : byte >> 4)));
            } else {
                const uint8_t byte = body[size_t(i)];
                put(frame + 2 + i, 0, state[0].Next(uint8_t(byte >> 4)));
                put(frame + 2 + i, 1, state[1].Next(uint8_t(byte & 15)));
            }
        }
        frame += inBlock;
    }
    return true;
}

}  // namespace

uint32_t DecodedWave::LengthMs() const {
    if (SampleRate <= 0) return 0;
    // Rounded up, so that even one frame at 22050 Hz lasts 1 ms instead of 0.
    const int64_t ms = (Frames() * 1000 + SampleRate - 1) / SampleRate;
    return uint32_t(std::min<int64_t>(ms, std::numeric_limits<uint32_t>::max()));
}

// On failure out is left as a default DecodedWave, even when a decoder gave up at a bad block
// header after writing part of the samples. An empty data chunk is no failure: it gives true with
// no samples.
bool DecodeWave(std::span<const uint8_t> bytes, DecodedWave& out) {
    out = DecodedWave{};
    Chunks chunks;
    Format format;
    if (!FindChunks(bytes, chunks) || !ReadFormat(chunks.Fmt, format)) return false;
    out.SampleRate = format.SampleRate;
    out.Channels = format.Channels;
    bool ok = false;
    switch (format.Tag) {
        // Extensible files arrive here as well, because ReadFormat has replaced their tag.
        case FormatPcm: ok = DecodePcm(format, chunks.Data, out); break;
        case FormatImaAdpcm: ok = DecodeIma(format, chunks.Data, chunks.FactFrames, out); break;
        case FormatMsAdpcm: ok = DecodeMs(format, chunks.Data, chunks.FactFrames, out); break;
        default: break;
    }
    if (!ok) out = DecodedWave{};
    return ok;
}

}  // namespace kibbo::platform
