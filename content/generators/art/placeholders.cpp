// Stand-ins for content that other sources will provide: the stage data, one stage with its
// thumbnail, and the demonstration. They live under placeholders/ with the same relative paths
// the manifest names, and the build takes one only while the real file is missing, so the game
// is whole at every stage of the work.
#include "placeholders.h"

#include <cmath>
#include <stdexcept>
#include <string>
#include <vector>

#include "content/fixtures.h"
#include "content/png_io.h"
#include "pieces.h"
#include "topics.h"

namespace kibbo::art {
namespace {

namespace fs = std::filesystem;

void Write(const fs::path& path, std::span<const uint8_t> bytes) {
    fs::create_directories(path.parent_path());
    std::string error;
    if (!content::WriteWholeFile(path.string(), bytes, error)) throw std::runtime_error(error);
}

std::vector<uint8_t> Int32(int32_t v) { return {uint8_t(v), uint8_t(v >> 8), uint8_t(v >> 16), uint8_t(v >> 24)}; }

// ---- a stage -----------------------------------------------------------------------------------

// One small room: push the red bomb into its partner, take the key, walk out. 11 steps right.
// Legend: 1 wall, 4 floor, 5 start, 7 key, 6 closed exit, r red bomb, . empty.
const char* const StageRows[14] = {
    "....................", "....................", "....................", "..11111111111111....",
    "..14444444444441....", "..154r44r474446l....", "..14444444444441....", "..11111111111111....",
    "....................", "....................", "....................", "....................",
    "....................", "....................",
};

int StageCode(char c) {
    switch (c) {
        case '1': return 1;
        case '4': return 4;
        case '5': return 5;
        case '6': return 6;
        case '7': return 7;
        case 'r': return 28;
        case 'l': return 1;
        default: return 0;
    }
}

std::vector<uint8_t> StageMap(const std::string& author) {
    std::vector<uint8_t> map;
    for (int i = 0; i < 4; ++i) {
        const auto word = Int32(0);
        map.insert(map.end(), word.begin(), word.end());
    }
    for (int x = 0; x < 20; ++x)
        for (int y = 0; y < 14; ++y) map.push_back(uint8_t(StageCode(StageRows[y][x])));
    const auto length = Int32(int32_t(author.size()));
    map.insert(map.end(), length.begin(), length.end());
    map.insert(map.end(), author.begin(), author.end());
    return map;
}

// The stage drawn small, as the stage-select map shows it.
Image Thumbnail() {
    Image board(640, 444, Hex(0x000000));
    for (int y = 1; y <= 12; ++y) {
        for (int x = 1; x <= 18; ++x) {
            int code = StageCode(StageRows[y][x]);
            if (code == 0) continue;
            if (code == 5) code = 4;
            // Centred the way the game centres a narrow board.
            board.Draw(BoardPiece(code), x * 36 + 36 - 40, y * 36 - 36);
        }
    }
    Image thumb(180, 120);
    for (int y = 0; y < 120; ++y) {
        for (int x = 0; x < 180; ++x) {
            double r = 0, g = 0, b = 0, n = 0;
            for (int sy = y * 444 / 120; sy < (y + 1) * 444 / 120; ++sy) {
                for (int sx = x * 640 / 180; sx < (x + 1) * 640 / 180; ++sx) {
                    const Colour c = board.Get(sx, sy);
                    r += c.R, g += c.G, b += c.B, n += 1;
                }
            }
            thumb.Set(x, y, {uint8_t(r / n), uint8_t(g / n), uint8_t(b / n), 255});
        }
    }
    return thumb;
}

}  // namespace

void WritePlaceholders(const fs::path& contentDir) {
    const fs::path dir = contentDir / "placeholders";
    // Stage data: one stage (0) with the story's opening scene before it, data version 1.
    Write(dir / "data" / "A_VERSION", Int32(1));
    Write(dir / "data" / "STAGENUM", Int32(0));
    Write(dir / "data" / "VISUALMAP", std::vector<uint8_t>{0x01});
    Write(dir / "stages" / "map000.map", StageMap("the Kibbo team"));
    Write(dir / "stages" / "demomap.map", StageMap("the Kibbo team"));
    Write(dir / "stages" / "demostep.bin", std::vector<uint8_t>(11, 0));
    fs::create_directories(dir / "pictures");
    SavePng((dir / "pictures" / "mmap000.png").string(), Thumbnail().Keyed());
}

}  // namespace kibbo::art
