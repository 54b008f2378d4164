// kibbo-map: stage files for designers.
//
//   kibbo-map to-binary IN.txt OUT.map [--force]
//                                           a text stage to the editor's binary stage file;
//                                           one that check refuses only with --force
//   kibbo-map to-text IN.map OUT.txt        and back (binary -> text -> binary is exact)
//   kibbo-map check STAGE...                parse each stage (text or binary) and list its problems
//   kibbo-map thumbnail STAGE OUT.png [--parts BPARTS.png]
//                                           the 180x120 stage-select picture: a miniature of
//                                           the board, or 10x10 blocks of colour a cell
//   kibbo-map demo SCRIPT MAP OUT           demonstration steps from a script, checked on MAP
//   kibbo-map build-stages MADE [--version N] [--parts BPARTS.png] [--manifest FILE] STAGE...
//                                           the archive entries of a whole game: stage n is the
//                                           n-th STAGE (a file named stageNNN.txt must be the
//                                           NNN-th); writes MADE/stages/mapNNN.map,
//                                           MADE/pictures/mmapNNN.png and MADE/data/A_VERSION,
//                                           STAGENUM and VISUALMAP; --manifest FILE lists those
//                                           entries as archive manifest lines; --listed FILE
//                                           fails unless that archive manifest lists the Map and
//                                           MMAP entries of exactly these stages
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <optional>
#include <set>
#include <sstream>
#include <string>
#include <string_view>
#include <vector>

#include "content/png_io.h"
#include "board/stage_map.h"
#include "board/stage_replay.h"
#include "board/stage_text.h"

namespace {

using namespace kibbo;
using namespace kibbo::content;
namespace fs = std::filesystem;

constexpr const char* Usage =
    "usage: kibbo-map to-binary IN.txt OUT.map [--force]\n"
    "       kibbo-map to-text IN.map OUT.txt\n"
    "       kibbo-map check STAGE...\n"
    "       kibbo-map thumbnail STAGE OUT.png [--parts BPARTS.png]\n"
    "       kibbo-map demo SCRIPT MAP OUT\n"
    "       kibbo-map build-stages MADE [--version N] [--parts BPARTS.png] [--manifest FILE] [--listed FILE]\n"
    "                              STAGE...\n";

constexpr int32_t ThumbWidth = 180;
constexpr int32_t ThumbHeight = 120;
constexpr int32_t ThumbCell = 10;  // the inner 18x12 cells fill the picture exactly

int Fail(const std::string& message) {
    std::fprintf(stderr, "kibbo-map: %s\n", message.c_str());
    return 1;
}

std::span<const uint8_t> AsBytes(std::string_view text) {
    return {reinterpret_cast<const uint8_t*>(text.data()), text.size()};
}

bool LoadStage(const std::string& path, StageFile& stage, std::string& error) {
    std::vector<uint8_t> bytes;
    if (!ReadWholeFile(path, bytes, error)) return false;
    if (!ParseStageAny(bytes, stage, error)) {
        error = EscapeForMessage(path) + ": " + error;
        return false;
    }
    return true;
}

void PrintProblems(const std::string& path, const std::vector<std::string>& problems) {
    for (const std::string& p : problems)
        std::fprintf(stderr, "kibbo-map: %s: %s\n", EscapeForMessage(path).c_str(), p.c_str());
}

// A stage that check refuses would show the player a board that cannot be played as meant (no
// player at all without a start), so it is converted only with --force, for work in progress.
int ToBinary(const std::string& in, const std::string& out, bool force) {
    std::vector<uint8_t> bytes;
    std::string error;
    if (!ReadWholeFile(in, bytes, error)) return Fail(error);
    StageFile stage;
    if (!ParseStageText(std::string_view(reinterpret_cast<const char*>(bytes.data()), bytes.size()), stage, error))
        return Fail(EscapeForMessage(in) + ": " + error);
    const std::vector<std::string> problems = StageProblems(stage);
    PrintProblems(in, problems);
    if (!problems.empty() && !force) return Fail(EscapeForMessage(in) + ": not converted (--force converts it anyway)");
    if (!WriteWholeFile(out, StageBinary(stage), error)) return Fail(error);
    return 0;
}

int ToText(const std::string& in, const std::string& out) {
    std::vector<uint8_t> bytes;
    std::string error;
    if (!ReadWholeFile(in, bytes, error)) return Fail(error);
    StageFile stage;
    size_t trailing = 0;
    if (!ParseStageBinary(bytes, stage, error, &trailing)) return Fail(in + ": " + error);
    if (trailing > 0)
        std::fprintf(stderr,
                     "kibbo-map: %s: %zu bytes after the author text are not part of the stage and are dropped\n",
                     in.c_str(), trailing);
    std::string text;
    if (!FormatStageText(stage, text, error)) return Fail(in + ": " + error);
    if (!WriteWholeFile(out, AsBytes(text), error)) return Fail(error);
    return 0;
}

int Check(const std::vector<std::string>& paths) {
    int failures = 0;
    for (const std::string& path : paths) {
        StageFile stage;
        std::string error;
        if (!LoadStage(path, stage, error)) {
            std::fprintf(stderr, "kibbo-map: %s\n", error.c_str());
            ++failures;
            continue;
        }
        const std::vector<std::string> problems = StageProblems(stage);
        PrintProblems(path, problems);
        if (!problems.empty()) ++failures;
    }
    return failures == 0 ? 0 : 1;
}

// Colours of the pieces when no piece sheet is given.
void PlainColour(uint8_t code, uint8_t rgb[3]) {
    auto set = [&](int r, int g, int b) {
        rgb[0] = uint8_t(r);
        rgb[1] = uint8_t(g);
        rgb[2] = uint8_t(b);
    };
    switch (code) {
        case 0: set(0, 0, 0); break;
        case 2: set(24, 16, 12); break;     // hole
        case 3: set(250, 240, 120); break;  // open exit
        case 4:
        case 5: set(150, 130, 100); break;
        case 6: set(120, 90, 40); break;  // closed exit
        case 7: set(255, 215, 0); break;  // key
        case 9: set(140, 140, 150); break;
        case 10: set(170, 100, 80); break;
        case 24: set(190, 150, 90); break;  // blocks
        case 25: set(190, 150, 90); break;
        case 26: set(210, 180, 70); break;
        case 28: set(230, 50, 40); break;  // bombs
        case 29: set(40, 170, 60); break;
        case 30: set(50, 90, 230); break;
        case 31: set(240, 200, 30); break;
        case 32: set(170, 60, 200); break;
        case 36: set(40, 40, 40); break;     // chain bomb
        case 8: set(140, 60, 40); break;     // brick
        case 11: set(30, 110, 40); break;    // hedge
        case 12: set(40, 90, 200); break;    // water
        case 13: set(20, 90, 30); break;     // tree
        case 14: set(110, 100, 90); break;   // rock
        case 15: set(200, 200, 190); break;  // pillar
        case 16: set(120, 200, 230); break;  // crystal
        default: set(90, 90, 100); break;    // stone and every other solid piece
    }
}

// The stage as the stage-select map shows it, 180x120: the inner 18x12 cells. With the piece
// sheet the board is composed as the game draws it (each 36x48 piece at its cell, lower rows over
// the front faces of the row above, the key colour left out) and scaled down; without it each
// cell is a 10x10 block of plain colour. Exits hidden in blocks stay hidden; the start shows a
// small marker.
RgbaImage Thumbnail(const StageFile& stage, const RgbaImage* parts) {
    const LoadedMap loaded = TranslateMap(ParseStageMap(StageBinary(stage)));
    RgbaImage image(ThumbWidth, ThumbHeight);
    if (parts) {
        constexpr int32_t BoardW = 18 * 36, BoardH = 12 * 36 + 12;
        RgbaImage board(BoardW, BoardH);
        for (int32_t y = InnerTop; y <= InnerBottom; ++y) {
            for (int32_t x = InnerLeft; x <= InnerRight; ++x) {
                const uint8_t code = CellAt(loaded.Board, x, y);
                const int32_t sx0 = (code & 15) * 36, sy0 = (code >> 4) * 48;
                if (code == 0 || sx0 + 36 > parts->Width || sy0 + 48 > parts->Height) continue;
                const int32_t ox = (x - InnerLeft) * 36, oy = (y - InnerTop) * 36;
                for (int32_t py = 0; py < 48; ++py)
                    for (int32_t px = 0; px < 36; ++px) {
                        const uint8_t* in = parts->Pixel(sx0 + px, sy0 + py);
                        if ((in[0] == 255 && in[1] == 0 && in[2] == 255) || (parts->HasAlpha && in[3] < 128)) continue;
                        uint8_t* out = board.Pixel(ox + px, oy + py);
                        std::memcpy(out, in, 3);
                        out[3] = 255;
                    }
            }
        }
        // Box filter: each thumbnail pixel averages the board pixels it covers.
        for (int32_t ty = 0; ty < ThumbHeight; ++ty) {
            for (int32_t tx = 0; tx < ThumbWidth; ++tx) {
                const int32_t ax = tx * BoardW / ThumbWidth, bx = (tx + 1) * BoardW / ThumbWidth;
                const int32_t ay = ty * BoardH / ThumbHeight, by = (ty + 1) * BoardH / ThumbHeight;
                uint32_t sum[3] = {0, 0, 0}, count = 0;
                for (int32_t sy = ay; sy < by; ++sy)
                    for (int32_t sx = ax; sx < bx; ++sx) {
                        const uint8_t* in = board.Pixel(sx, sy);
                        for (int k = 0; k < 3; ++k) sum[k] += in[k];
                        ++count;
                    }
                uint8_t* out = image.Pixel(tx, ty);
                for (int k = 0; k < 3; ++k) out[k] = uint8_t(sum[k] / count);
                out[3] = 255;
            }
        }
    } else {
        for (int32_t y = InnerTop; y <= InnerBottom; ++y)
            for (int32_t x = InnerLeft; x <= InnerRight; ++x) {
                uint8_t plain[3];
                PlainColour(CellAt(loaded.Board, x, y), plain);
                for (int32_t py = 0; py < ThumbCell; ++py)
                    for (int32_t px = 0; px < ThumbCell; ++px) {
                        uint8_t* out = image.Pixel((x - InnerLeft) * ThumbCell + px, (y - InnerTop) * ThumbCell + py);
                        std::memcpy(out, plain, 3);
                        out[3] = 255;
                    }
            }
    }
    if (loaded.HasStart && IsInner(loaded.StartX, loaded.StartY)) {
        const int32_t ox = (loaded.StartX - InnerLeft) * ThumbCell, oy = (loaded.StartY - InnerTop) * ThumbCell;
        for (int32_t py = 3; py < 7; ++py)
            for (int32_t px = 3; px < 7; ++px) {
                uint8_t* out = image.Pixel(ox + px, oy + py);
                const bool rim = py == 3 || py == 6 || px == 3 || px == 6;
                out[0] = rim ? 40 : 255;
                out[1] = rim ? 40 : 255;
                out[2] = rim ? 40 : 255;
            }
    }
    return image;
}

bool LoadParts(const std::optional<std::string>& path, std::optional<RgbaImage>& parts, std::string& error) {
    if (!path) return true;
    RgbaImage image;
    if (!ReadPngFile(*path, image, error)) return false;
    parts = std::move(image);
    return true;
}

int ThumbnailCommand(const std::string& in, const std::string& out, const std::optional<std::string>& partsPath) {
    StageFile stage;
    std::string error;
    std::optional<RgbaImage> parts;
    if (!LoadStage(in, stage, error) || !LoadParts(partsPath, parts, error)) return Fail(error);
    if (!WritePngFile(out, Thumbnail(stage, parts ? &*parts : nullptr), false, error)) return Fail(error);
    return 0;
}

int Demo(const std::string& scriptPath, const std::string& mapPath, const std::string& out) {
    std::vector<uint8_t> scriptBytes;
    std::string error;
    if (!ReadWholeFile(scriptPath, scriptBytes, error)) return Fail(error);
    std::vector<uint8_t> actions;
    if (!ParseDemoScript(std::string_view(reinterpret_cast<const char*>(scriptBytes.data()), scriptBytes.size()),
                         actions, error))
        return Fail(scriptPath + ": " + error);
    StageFile stage;
    if (!LoadStage(mapPath, stage, error)) return Fail(error);
    BoardState start;
    if (!StageStartState(stage, start)) return Fail(mapPath + ": the map has no start cell");
    const ReplayReport report = ReplayDemoSteps(start, actions);
    if (!report.Ok()) return Fail(scriptPath + ": " + report.Problem);
    if (!WriteWholeFile(out, actions, error)) return Fail(error);
    std::printf("%s: %zu actions, %d steps, %d captions, %d pauses, stage score %d\n", out.c_str(), actions.size(),
                report.Steps, report.Captions, report.Pauses, report.StageScore);
    return 0;
}

bool WriteWord(const fs::path& path, int32_t value, std::string& error) {
    const uint8_t bytes[4] = {uint8_t(value), uint8_t(value >> 8), uint8_t(value >> 16),
                              uint8_t(uint32_t(value) >> 24)};
    return WriteWholeFile(path.string(), bytes, error);
}

// The number in a file name of the form stageNNN.txt, or -1.
int32_t StageFileNumber(const std::string& path) {
    const std::string name = fs::path(path).filename().string();
    if (name.size() < 9 || name.rfind("stage", 0) != 0) return -1;
    int32_t number = 0;
    size_t i = 5;
    for (; i < name.size() && name[i] >= '0' && name[i] <= '9'; ++i) number = number * 10 + (name[i] - '0');
    if (i == 5 || name.substr(i) != ".txt") return -1;
    return number;
}

// The archive manifest that takes the stages in must list Map and MMAP of every stage and of no
// stage beyond them: a stage file without its lines would give a STAGENUM that promises a stage
// the archive does not hold.
int CheckListed(const std::string& listedPath, const std::vector<std::string>& stages) {
    std::vector<uint8_t> bytes;
    std::string error;
    if (!ReadWholeFile(listedPath, bytes, error)) return Fail(error);
    std::set<std::string> names;
    std::istringstream lines(std::string(bytes.begin(), bytes.end()));
    for (std::string line; std::getline(lines, line);) {
        std::istringstream fields(line);
        std::string name;
        if (fields >> name && name[0] != '#') names.insert(name);
    }
    std::vector<std::string> problems;
    char number[32];
    for (size_t n = 0; n < stages.size(); ++n) {
        std::snprintf(number, sizeof number, "%3.3zu", n);
        for (const std::string& entry : {MapEntryName(int32_t(n)), std::string("MMAP") + number})
            if (!names.count(entry))
                problems.push_back(EscapeForMessage(stages[n]) + " is stage " + std::to_string(n) + ", but " +
                                   EscapeForMessage(listedPath) + " has no line for " + entry);
    }
    for (const std::string& name : names) {
        const size_t digits = name.rfind("MMAP", 0) == 0 ? 4 : name.rfind("Map", 0) == 0 ? 3 : 0;
        if (digits == 0 || name.size() == digits || name.find_first_not_of("0123456789", digits) != std::string::npos)
            continue;
        if (std::strtoull(name.c_str() + digits, nullptr, 10) >= stages.size())
            problems.push_back(EscapeForMessage(listedPath) + " lists " + EscapeForMessage(name) +
                               ", but there are only " + std::to_string(stages.size()) + " stage files");
    }
    for (const std::string& p : problems) std::fprintf(stderr, "kibbo-map: %s\n", p.c_str());
    return problems.empty() ? 0 : 1;
}

int BuildStages(const std::string& made, int32_t version, const std::optional<std::string>& partsPath,
                const std::optional<std::string>& manifestPath, const std::optional<std::string>& listedPath,
                const std::vector<std::string>& stages) {
    if (stages.empty()) return Fail("build-stages needs at least one stage");
    if (listedPath && CheckListed(*listedPath, stages) != 0) return 1;
    std::string error;
    std::optional<RgbaImage> parts;
    if (!LoadParts(partsPath, parts, error)) return Fail(error);
    const fs::path root(made);
    for (const char* folder : {"stages", "pictures", "data"}) {
        std::error_code ec;
        fs::create_directories(root / folder, ec);
        if (ec) return Fail((root / folder).string() + ": " + ec.message());
    }

    std::vector<uint8_t> scenes;
    std::string manifest =
        "# Made by kibbo-map build-stages: entry name, type tag, file (relative to the content folder).\n";
    manifest += "A_VERSION - data/A_VERSION\nSTAGENUM - data/STAGENUM\nVISUALMAP - data/VISUALMAP\n";
    char name[40];
    for (size_t n = 0; n < stages.size(); ++n) {
        const int32_t number = StageFileNumber(stages[n]);
        if (number >= 0 && number != int32_t(n))
            return Fail(stages[n] + " is stage " + std::to_string(n) + " in the list; its name says " +
                        std::to_string(number) + " (is a stage file missing?)");
        StageFile stage;
        if (!LoadStage(stages[n], stage, error)) return Fail(error);
        const std::vector<std::string> problems = StageProblems(stage);
        if (!problems.empty()) return Fail(stages[n] + ": " + problems.front());
        scenes.push_back(stage.Scene.value_or(0));

        std::snprintf(name, sizeof name, "%3.3d", int(n));
        const std::string mapFile = std::string("stages/map") + name + ".map";
        const std::string thumbFile = std::string("pictures/mmap") + name + ".png";
        if (!WriteWholeFile((root / mapFile).string(), StageBinary(stage), error) ||
            !WritePngFile((root / thumbFile).string(), Thumbnail(stage, parts ? &*parts : nullptr), false, error))
            return Fail(error);
        manifest += MapEntryName(int32_t(n)) + " - " + mapFile + "\n";
        manifest += std::string("MMAP") + name + " VXC " + thumbFile + "\n";
    }
    if (!WriteWholeFile((root / "data/VISUALMAP").string(), scenes, error) ||
        !WriteWord(root / "data/STAGENUM", int32_t(stages.size()) - 1, error) ||
        !WriteWord(root / "data/A_VERSION", version, error))
        return Fail(error);
    if (manifestPath && !WriteWholeFile(*manifestPath, AsBytes(manifest), error)) return Fail(error);
    return 0;
}

}  // namespace

int main(int argc, char** argv) {
    std::vector<std::string> args(argv + 1, argv + argc);
    if (args.empty()) {
        std::fputs(Usage, stderr);
        return 2;
    }
    const std::string command = args[0];
    // Options anywhere after the command; the rest are positional.
    std::optional<std::string> parts, manifest, listed;
    int32_t version = 1;
    bool force = false;
    std::vector<std::string> positional;
    for (size_t i = 1; i < args.size(); ++i) {
        const std::string& a = args[i];
        if ((a == "--parts" || a == "--manifest" || a == "--listed" || a == "--version") && i + 1 < args.size()) {
            const std::string& value = args[++i];
            if (a == "--parts") parts = value;
            if (a == "--manifest") manifest = value;
            if (a == "--listed") listed = value;
            if (a == "--version") {
                char* end = nullptr;
                const long v = std::strtol(value.c_str(), &end, 10);
                if (end == value.c_str() || *end != 0) return Fail("--version takes a number");
                version = int32_t(v);
            }
        } else if (a == "--force") {
            force = true;
        } else if (a.size() > 2 && a.rfind("--", 0) == 0) {
            return Fail("unknown option " + a);
        } else {
            positional.push_back(a);
        }
    }

    if (command == "to-binary" && positional.size() == 2) return ToBinary(positional[0], positional[1], force);
    if (command == "to-text" && positional.size() == 2) return ToText(positional[0], positional[1]);
    if (command == "check" && !positional.empty()) return Check(positional);
    if (command == "thumbnail" && positional.size() == 2) return ThumbnailCommand(positional[0], positional[1], parts);
    if (command == "demo" && positional.size() == 3) return Demo(positional[0], positional[1], positional[2]);
    if (command == "build-stages" && positional.size() >= 2)
        return BuildStages(positional[0], version, parts, manifest, listed,
                           std::vector<std::string>(positional.begin() + 1, positional.end()));
    std::fputs(Usage, stderr);
    return 2;
}
