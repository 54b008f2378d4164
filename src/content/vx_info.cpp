/*
 * Measures a packed picture by stepping over its parts. InspectVX reads the header, then moves one
 * position through the colour rows, each starting where the last ended, and finds the opacity
 * section by the header's offset instead. WalkStream steps through the run and literal streams of
 * both, advancing the caller's position and leaving a reason when it fails.
 */
#include "content/vx_info.h"

#include <bit>
#include <cstring>

#include "base/byte_order.h"

namespace kibbo::content {
namespace {

// Walks one code stream from position, producing at most limit values. Answers false with a
// reason when it leaves the bytes or produces too many; position ends after the end code.
bool WalkStream(std::span<const uint8_t> bytes, size_t& position, size_t limit, std::string& reason) {
    size_t produced = 0;
    for (;;) {
        // Position never passes the end of bytes, so the subtraction cannot wrap.
        if (bytes.size() - position < 2) {
            reason = "the data ends inside a code stream";
            return false;
        }
        const uint8_t count = bytes[position];
        const uint8_t value = bytes[position + 1];
        position += 2;
        if (count == 0 && value == 0) return true;
        // A non-zero count is a run whose single value has already been read; after a zero count
        // the second byte is the length of the literal block that follows.
        const size_t length = count != 0 ? count : value;
        if (count == 0) {
            if (bytes.size() - position < length) {
                reason = "a literal block runs past the end of the data";
                return false;
            }
            position += length;
        }
        produced += length;
        // Only an excess is an error: a stream that ends with fewer than limit values is accepted.
        if (produced > limit) {
            reason = "a run or literal block runs past the end of its row";
            return false;
        }
    }
}

std::string RowName(int32_t y) { return "row " + std::to_string(y); }

}  // namespace

bool InspectVX(std::span<const uint8_t> bytes, VXInfo& info, std::string& error) {
    // Clears the results of an earlier call, since rows are appended and counts added up below.
    info = VXInfo{};
    if (bytes.size() < VXHeaderSize) {
        error = "too short for a picture header (" + std::to_string(bytes.size()) + " bytes)";
        return false;
    }
    if (std::memcmp(bytes.data(), VXCMagic.data(), 4) == 0) {
        info.Kind = VXKind::VXC;
    } else if (std::memcmp(bytes.data(), VXAMagic.data(), 4) == 0) {
        info.Kind = VXKind::VXA;
    } else {
        error = "not a VXC or VXA picture (wrong magic)";
        return false;
    }
    info.AlphaOffset = LoadLe32(bytes, 4);
    info.AlphaPackedSize = LoadLe32(bytes, 8);
    info.Width = int32_t(LoadLe32(bytes, 20));
    info.Height = int32_t(LoadLe32(bytes, 24));
    info.MaskLength = int32_t(LoadLe32(bytes, 28));
    // This holds for VXA too: its opacity section is not looked at, so OpacityUsable stays false.
    if (info.Width <= 0 || info.Height <= 0) return true;  // an empty picture: no rows are read

    const size_t rowBytes = size_t(info.Width) * 3;
    size_t position = VXHeaderSize;
    for (int32_t y = info.Height - 1; y >= 0; --y) {
        const bool first = y == info.Height - 1;
        if (position >= bytes.size()) {
            error = "the data ends before " + RowName(y);
            return false;
        }
        const size_t start = position;
        const uint8_t mode = bytes[position++];
        std::string reason;
        switch (mode) {
            case 0:
                if (first) reason = "a repeat row with no row before it";
                break;
            case 2: {
                if (first) {
                    reason = "a delta row with no row before it";
                    break;
                }
                // A longer mask is allowed and skipped whole. The test also stops a negative
                // MaskLength before it is cast to size_t.
                if (info.MaskLength < VXMaskLength(info.Width)) {
                    reason = "a delta row with a mask shorter than the row";
                    break;
                }
                if (bytes.size() - position < size_t(info.MaskLength)) {
                    reason = "the data ends inside a delta mask";
                    break;
                }
                // Each set bit stands for one stored byte, so the bit count gives the length of
                // the data behind the mask.
                size_t literals = 0;
                for (size_t i = 0; i < rowBytes / 8; ++i) literals += size_t(std::popcount(bytes[position + i]));
                if (rowBytes % 8 != 0) {
                    // Keeps only the bits that belong to row bytes. Width 5 has 15 row bytes, so 7
                    // bits of the last byte count and used is 0xFE.
                    const uint8_t used = uint8_t(0xFF << (8 - rowBytes % 8));
                    literals += size_t(std::popcount(uint8_t(bytes[position + rowBytes / 8] & used)));
                }
                position += size_t(info.MaskLength);
                if (bytes.size() - position < literals) {
                    reason = "the data ends inside a delta row";
                    break;
                }
                position += literals;
                break;
            }
            case 3:
                // One stream for each colour channel. A failure shows as a non-empty reason, which
                // ends the loop, so the returned value is not needed.
                for (int channel = 0; channel < 3 && reason.empty(); ++channel)
                    WalkStream(bytes, position, size_t(info.Width), reason);
                break;
            default:
                if (bytes.size() - position < rowBytes) {
                    reason = "the data ends inside a raw row";
                    break;
                }
                position += rowBytes;
                break;
        }
        if (!reason.empty()) {
            error = RowName(y) + ": " + reason;
            return false;
        }
        info.Rows.push_back({y, mode, start, position - start});
        // Modes above 3 were read as raw, so they count in slot 1, which also keeps the index
        // inside the four entries.
        ++info.RowModeCounts[mode <= 3 ? mode : 1];
    }
    info.ColourRowBytes = position - VXHeaderSize;

    if (info.Kind != VXKind::VXA) return true;
    // The product is taken in 64 bits so that it cannot wrap into a false match: 65536 by 65536
    // would be 0 in 32 bits.
    const uint64_t planeSize = uint64_t(info.Width) * uint64_t(info.Height);
    // The first test must come first, as it keeps the subtraction in the second from wrapping.
    if (info.AlphaOffset > bytes.size() || bytes.size() - info.AlphaOffset < 4) {
        info.OpacityProblem = "the opacity section lies outside the data";
        return true;
    }
    info.PlaneSize = LoadLe32(bytes, info.AlphaOffset);
    if (info.PlaneSize != planeSize) {
        info.OpacityProblem =
            "the plane size " + std::to_string(info.PlaneSize) + " is not width*height " + std::to_string(planeSize);
        return true;
    }
    const size_t packedStart = size_t(info.AlphaOffset) + 4;
    if (bytes.size() - packedStart < info.AlphaPackedSize) {
        info.OpacityProblem = "fewer packed opacity bytes than the header says";
        return true;
    }
    // Cutting the span to the header's size makes a stream that runs beyond it fail, even if more
    // bytes follow.
    const auto packed = bytes.subspan(packedStart, info.AlphaPackedSize);
    size_t at = 0;
    for (int32_t y = 0; y < info.Height; ++y) {
        std::string reason;
        if (!WalkStream(packed, at, size_t(info.Width), reason)) {
            info.OpacityProblem = "opacity " + RowName(y) + ": " + reason;
            return true;
        }
    }
    // Reached only after the streams of all opacity rows have been walked without a failure.
    info.OpacityUsable = true;
    return true;
}

}  // namespace kibbo::content
