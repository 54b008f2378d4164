/*
 * Solves the stages of an archive and draws the results as one PNG sheet. MeasureStages loads and
 * solves the stages in order and returns figures for those that could be loaded and started.
 * WriteStageSheet runs it to the end before drawing, because the number of figures sets the
 * sheet's height. It then loads each measured stage again for its thumbnail, since the figures
 * carry only the stage number and not the board.
 */
#include "studio/stage_sheet.h"

#include <chrono>
#include <cstdio>

#include "content/png_io.h"
#include "content/surface_image.h"
#include "graphics/fills.h"
#include "platform/save_file.h"
#include "board/stage_data.h"
#include "board/stage_map.h"
#include "board/stage_replay.h"

namespace kibbo::studio {

namespace {

constexpr int32_t Columns = 5;
constexpr int32_t ThumbWidth = 192;
constexpr int32_t ThumbHeight = 133;  // the 640x444 board at 0.3
constexpr int32_t TileWidth = 204;
// The 58 pixels under the thumbnail hold three text lines, at offsets 3, 19 and 35, and the gap to
// the next row.
constexpr int32_t TileHeight = ThumbHeight + 58;
constexpr int32_t Margin = 8;
constexpr int32_t HeaderHeight = 28;

// False when the entry is missing or does not parse; the parser's reason is dropped, as callers
// just skip the stage.
bool LoadArchiveStage(const ArchiveStageSource& source, int32_t n, StageFile& stage) {
    const auto bytes = source.LoadEntry(MapEntryName(n));
    std::string error;
    return bytes && ParseStageBinary(*bytes, stage, error);
}

}  // namespace

std::vector<StageFigures> MeasureStages(const TQAF& archive, int64_t maxStates) {
    const ArchiveStageSource source(archive);
    const StageData data = ReadStageData(source);
    std::vector<StageFigures> figures;
    // The bound is inclusive because StageCount is the number of the last stage: a value of 12
    // means 13 stages, 0 to 12.
    for (int32_t n = 0; n <= data.StageCount; ++n) {
        StageFile stage;
        BoardState start;
        if (!LoadArchiveStage(source, n, stage) || !StageStartState(stage, start)) continue;
        StageFigures f;
        f.Stage = n;
        SolveOptions options;
        options.MaxStates = maxStates;
        // Only the solver is timed, not loading or counting; the steady clock is unaffected by
        // changes to the system time.
        const auto began = std::chrono::steady_clock::now();
        const SolveResult result = SolveStage(start, options);
        f.Seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - began).count();
        f.Status = result.Status;
        f.Steps = result.Steps;
        f.StageScore = result.StageScore;
        f.States = result.StatesSearched;
        const SolutionFigures counted = CountSolution(start, result.Codes);
        f.Pushes = counted.Pushes;
        f.Explosions = counted.Explosions;
        figures.push_back(f);
    }
    return figures;
}

bool WriteStageSheet(const TQAF& archive, BoardPainter& painter, const std::string& out, std::string& error,
                     int64_t maxStates) {
    const std::vector<StageFigures> figures = MeasureStages(archive, maxStates);
    if (figures.empty()) {
        error = "the archive holds no stage";
        return false;
    }
    // Rounds up so that a part-filled row gets its space: 11 stages give (11 + 4) / 5 = 3 rows.
    const int32_t rows = (int32_t(figures.size()) + Columns - 1) / Columns;
    TBitmapX sheet(Margin * 2 + Columns * TileWidth, HeaderHeight + Margin + rows * TileHeight, 0);
    FillColor(sheet, sheet.BoundsRect(), RGBColor(30, 32, 38));
    raster::Canvas& canvas = sheet.GetCanvas();
    canvas.GetBrush().Style = raster::BrushStyle::Clear;
    canvas.FontColor = RGBColor(225, 225, 225);
    canvas.TextOut(Margin, 8,
                   std::to_string(figures.size()) +
                       " stages: shortest solution (steps), pushes, explosions, states searched, time");
    const ArchiveStageSource source(archive);
    char line[160];
    for (size_t i = 0; i < figures.size(); ++i) {
        const StageFigures& f = figures[i];
        // The position follows the index in figures, not the stage number, so skipped stages leave
        // no gap. Index 7 is column 2 of row 1: x = 8 + 2 * 204 = 416 and y = 28 + 191 = 219.
        const int32_t x = Margin + int32_t(i % Columns) * TileWidth;
        const int32_t y = HeaderHeight + int32_t(i / Columns) * TileHeight;
        StageFile stage;
        BoardState start;
        // The results of these two calls are not checked because MeasureStages kept only stages
        // for which both succeeded on this same archive.
        LoadArchiveStage(source, f.Stage, stage);
        StageStartState(stage, start);
        // The stage goes through its binary form to reach the map translation, which supplies the
        // horizontal scroll the painter needs.
        const LoadedMap loaded = TranslateMap(ParseStageMap(StageBinary(stage)));
        const TBitmapX& view = painter.DrawGameView(start, loaded.ScrollX);
        canvas.StretchDraw(Bounds(x, y, ThumbWidth, ThumbHeight), view, TRect{0, 0, 640, 444});
        canvas.FontColor = RGBColor(255, 220, 90);
        if (f.Status == SolveStatus::Solved) {
            std::snprintf(line, sizeof line, "stage %d: %d steps, score %d", int(f.Stage), int(f.Steps),
                          int(f.StageScore));
        } else {
            std::snprintf(line, sizeof line, "stage %d: %s", int(f.Stage),
                          f.Status == SolveStatus::NoSolution ? "no solution" : "gave up at the limit");
        }
        canvas.TextOut(x, y + ThumbHeight + 3, line);
        canvas.FontColor = RGBColor(200, 200, 210);
        std::snprintf(line, sizeof line, "%d pushes, %d explosions", int(f.Pushes), int(f.Explosions));
        canvas.TextOut(x, y + ThumbHeight + 19, line);
        std::snprintf(line, sizeof line, "%lld states, %.2f s", static_cast<long long>(f.States), f.Seconds);
        canvas.TextOut(x, y + ThumbHeight + 35, line);
    }
    // The PNG is encoded in memory first, so an encoding error returns before the old sheet is
    // touched.
    std::vector<uint8_t> bytes;
    if (!content::WritePng(content::SurfaceToImage(sheet), false, bytes, error)) return false;
    if (!platform::ReplaceFile(out, bytes).Written) {
        error = out + ": could not be written";
        return false;
    }
    return true;
}

}  // namespace kibbo::studio
