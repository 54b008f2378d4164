#pragma once
// A structural reading of a VXC or VXA picture for the tools: its header, the mode and stored size
// of every colour row, and the opacity section. It checks every bound and never decodes pixels.
#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "content/vx_encode.h"

namespace kibbo::content {

struct VXRowInfo {
    int32_t Y = 0;         // picture row, 0 the top
    uint8_t ModeByte = 0;  // as stored; 1 and 4-255 are raw rows
    size_t Offset = 0;     // where the row starts in the picture
    size_t Size = 0;       // stored bytes, mode byte included
};

struct VXInfo {
    VXKind Kind = VXKind::VXC;
    int32_t Width = 0;
    int32_t Height = 0;
    int32_t MaskLength = 0;
    uint32_t AlphaOffset = 0;
    uint32_t AlphaPackedSize = 0;
    uint32_t PlaneSize = 0;       // VXA: the plane size field
    std::vector<VXRowInfo> Rows;  // in stored order: bottom row first
    size_t ColourRowBytes = 0;
    std::array<int32_t, 4> RowModeCounts{};  // repeat, raw (1 and 4-255), delta, planar
    bool OpacityUsable = false;              // VXA: the plane would load
    std::string OpacityProblem;              // why it would not
};

// False with a message for a stream that is not a picture or whose colour rows are damaged
// (the rows read up to the damage stay in info). A damaged opacity section is reported through
// OpacityUsable and OpacityProblem, as the game then shows the picture without it.
bool InspectVX(std::span<const uint8_t> bytes, VXInfo& info, std::string& error);

}  // namespace kibbo::content
