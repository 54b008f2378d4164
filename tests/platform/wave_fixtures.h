#pragma once
// RIFF wave bytes built in code: chunks in any order with any stated sizes, and plain PCM waves.
#include <cstdint>
#include <optional>
#include <random>
#include <string>
#include <vector>

namespace kibbo::testing {

inline void PutLe(std::vector<uint8_t>& b, uint32_t v, int bytes) {
    for (int i = 0; i < bytes; ++i) b.push_back(uint8_t(v >> (8 * i)));
}

struct WaveChunk {
    std::string Tag;  // four characters
    std::vector<uint8_t> Body;
    std::optional<uint32_t> StatedSize;  // a lie about the size, when set
};

// "RIFF" size "WAVE" and the chunks, each padded to an even size. riffSize overrides the size.
inline std::vector<uint8_t> RiffBytes(const std::vector<WaveChunk>& chunks, std::optional<uint32_t> riffSize = {}) {
    std::vector<uint8_t> body;
    for (const WaveChunk& c : chunks) {
        body.insert(body.end(), c.Tag.begin(), c.Tag.end());
        PutLe(body, c.StatedSize.value_or(uint32_t(c.Body.size())), 4);
        body.insert(body.end(), c.Body.begin(), c.Body.end());
        if (c.Body.size() & 1) body.push_back(0);
    }
    std::vector<uint8_t> out = {'R', 'I', 'F', 'F'};
    PutLe(out, riffSize.value_or(uint32_t(body.size() + 4)), 4);
    out.insert(out.end(), {'W', 'A', 'V', 'E'});
    out.insert(out.end(), body.begin(), body.end());
    return out;
}

struct FormatFields {
    uint16_t Tag = 1;
    uint16_t Channels = 1;
    uint32_t Rate = 11025;
    uint16_t BlockAlign = 2;
    uint16_t Bits = 16;
    std::optional<std::vector<uint8_t>> Extra;  // with cbSize before it when set
};

inline WaveChunk FmtChunk(const FormatFields& f) {
    WaveChunk c{"fmt ", {}, {}};
    PutLe(c.Body, f.Tag, 2);
    PutLe(c.Body, f.Channels, 2);
    PutLe(c.Body, f.Rate, 4);
    PutLe(c.Body, f.Rate * f.BlockAlign, 4);
    PutLe(c.Body, f.BlockAlign, 2);
    PutLe(c.Body, f.Bits, 2);
    if (f.Extra) {
        PutLe(c.Body, uint32_t(f.Extra->size()), 2);
        c.Body.insert(c.Body.end(), f.Extra->begin(), f.Extra->end());
    }
    return c;
}

inline std::vector<uint8_t> Pcm16Wave(uint32_t rate, uint16_t channels, const std::vector<int16_t>& samples) {
    WaveChunk data{"data", {}, {}};
    for (int16_t s : samples) PutLe(data.Body, uint16_t(s), 2);
    return RiffBytes({FmtChunk({1, channels, rate, uint16_t(2 * channels), 16, {}}), data});
}

inline std::vector<uint8_t> Pcm8Wave(uint32_t rate, uint16_t channels, size_t frames, uint8_t value = 0x80) {
    WaveChunk data{"data", std::vector<uint8_t>(frames * channels, value), {}};
    return RiffBytes({FmtChunk({1, channels, rate, channels, 8, {}}), data});
}

// ADPCM waves with random block bodies (every nibble is valid) and sound headers: predictor 0..6
// and a mid delta for MS, index 0..88 for IMA. blocks whole blocks, then partialBytes of one more.
inline std::vector<uint8_t> AdpcmWave(bool ms, uint16_t channels, uint32_t rate, uint16_t blockAlign, int blocks,
                                      size_t partialBytes, std::optional<uint32_t> fact, uint32_t seed) {
    std::mt19937 random(seed);
    FormatFields f{uint16_t(ms ? 2 : 0x11), channels, rate, blockAlign, 4, std::vector<uint8_t>{}};
    const uint32_t perBlock = ms ? 2 + (blockAlign - 7u * channels) * 2 / channels
                                 : 1 + (channels == 1 ? (blockAlign - 4u) * 2 : (blockAlign - 8u) / 8 * 8);
    PutLe(*f.Extra, perBlock, 2);
    if (ms) {
        const int16_t coefs[7][2] = {{256, 0}, {512, -256}, {0, 0}, {192, 64}, {240, 0}, {460, -208}, {392, -232}};
        PutLe(*f.Extra, 7, 2);
        for (const auto& c : coefs) {
            PutLe(*f.Extra, uint16_t(c[0]), 2);
            PutLe(*f.Extra, uint16_t(c[1]), 2);
        }
    }
    WaveChunk data{"data", {}, {}};
    const size_t total = size_t(blocks) * blockAlign + partialBytes;
    for (size_t at = 0; at < total; ++at) {
        const size_t inBlock = at % blockAlign;
        uint8_t byte = uint8_t(random());
        if (ms && inBlock < channels) byte = uint8_t(byte % 7);                  // predictor
        if (ms && inBlock >= channels && inBlock < 3u * channels) byte &= 0x01;  // a small delta
        if (!ms && inBlock < 4u * channels && inBlock % 4 == 2) byte = uint8_t(byte % 89);
        if (!ms && inBlock < 4u * channels && inBlock % 4 == 3) byte = 0;
        data.Body.push_back(byte);
    }
    std::vector<WaveChunk> chunks = {FmtChunk(f)};
    if (fact) {
        WaveChunk c{"fact", {}, {}};
        PutLe(c.Body, *fact, 4);
        chunks.push_back(c);
    }
    chunks.push_back(data);
    return RiffBytes(chunks);
}

}  // namespace kibbo::testing
