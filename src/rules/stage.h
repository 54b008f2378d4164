#pragma once
// TStage: the game-rules object. The window creates one after the archive is open and frees it
// at shutdown. It holds the board of the stage in play (State, the value the plain rules work
// on), the counters of the running game, the stage records and high scores kept in HIST.DAT,
// the piece sheets, and the stage definitions of the content.
//
// The window reads HistoryLoaded, DataVersion, StageCount, LastStage, HighScores, StageNo and,
// inside State, TotalScore and MoveIndex.
#include <array>
#include <cstdint>
#include <fstream>
#include <memory>
#include <span>
#include <string>
#include <vector>

#include "graphics/bitmap_x.h"
#include "rules/board.h"
#include "rules/board_state.h"
#include "rules/history.h"
#include "rules/map_loading.h"
#include "rules/stage_data.h"

namespace kibbo {

class IGameWindow;

// The sheets the board is drawn from, read from the archive entries of the same names.
struct PieceSheets {
    std::unique_ptr<TBitmapX> BPARTS;     // board pieces, 16 a row, 36x48 each
    std::unique_ptr<TBitmapX> AParts;     // actor frames, 10 a row, 36x48 each
    std::unique_ptr<TBitmapX> PlayStage;  // panel background (its top-left 640x36)
    std::unique_ptr<TBitmapX> Numeric;    // large digits: start card, result figures
    std::unique_ptr<TBitmapX> Numeric2;   // stage score and best record
    std::unique_ptr<TBitmapX> Numeric3;   // total, steps, panel stage number, roll-in figures
    std::unique_ptr<TBitmapX> Numeric4;   // score pop-ups of exploding pieces
    std::unique_ptr<TBitmapX> Key;        // key icon of the panel
};

// The recording of a recorded test play: a temporary file beside the stage file, moved to the
// stage's .DID name when the stage is cleared.
struct RecordingFile {
    std::ofstream Stream;
    bool Open = false;
    std::string FileName;
};

class TStage {
public:
    TStage() = default;
    ~TStage();
    TStage(const TStage&) = delete;
    TStage& operator=(const TStage&) = delete;

    // The content's part of creation: DataVersion, StageCount, stage records and SceneFlags
    // sized to StageCount + 1 (zero-filled), SceneFlags from VISUALMAP.
    void LoadStageData(const IStageSource& source);

    // The data part of LoadMap for StageNo and PlayMode: Board, PreviewLayer, the player, the
    // exit, ExitDisguised, ScrollX and Author (kept when the map has none to give); VisitedLayer
    // cleared in test play. stageFile: the bytes of the test-play stage file.
    MapLoadResult LoadMapData(const IStageSource& source, std::span<const uint8_t> stageFile = {});

    // The save data as they stand, and taking accepted save data in.
    HistoryData CollectHistory(bool effectOn) const;
    void TakeHistory(const HistoryData& data);

    // The stage record of StageNo after a clear in normal play; nothing for a stage number
    // without a record.
    void RecordStageClear();
    // SceneFlags of a stage; 0 for a number beyond the content.
    uint8_t SceneFlagsOf(int32_t stage) const;

    // Board, player, scores and logs of the stage in play.
    BoardState State;

    int32_t LastStage = 0;
    int32_t ScoreAtStart = 0;
    std::vector<StageRecord> StageRecords;
    std::vector<uint8_t> SceneFlags;
    PlayModeKind PlayMode = PlayModeKind::Normal;
    std::string Author;
    BoardLayer VisitedLayer{};
    int32_t ExitDisguised = 0;
    int32_t ScrollX = 0;
    BlastLayer BlastMarks{};
    PieceSheets Sheets;
    RecordingFile RecordFile;
    int32_t IdleTicks = 0;
    int32_t DataVersion = 0;
    int32_t StageCount = 0;
    bool HistoryLoaded = false;
    int32_t StageNo = 1;
    // [0..9] the ten best totals, highest first; [10] the spare slot a new total goes into.
    std::array<int32_t, HighScoreCount + 1> HighScores{};
};

}  // namespace kibbo
