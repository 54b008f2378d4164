#pragma once
// TStage: the game-rules object. The window creates one after the archive is open and frees it
// at shutdown. It holds the board of the stage in play (State, the value the plain rules work
// on), the counters of the running game, the stage records and high scores kept in HIST.DAT,
// the piece sheets, and the stage definitions of the content.
//
// The window reads HistoryLoaded, DataVersion, StageCount, LastStage, HighScores, StageNo and,
// inside State, TotalScore and MoveIndex.
//
// The methods live in one file per topic:
//   stage.cpp         creation, the stage data, the destructor
//   save_data.cpp     HIST.DAT: LoadHistory, SaveHistory
//   board_drawing.cpp the board, the panel, the waiting animation, RollNumber
//   player_moves.cpp  the four moves, the pointer, Undo, BackOneStep, the walk and push frames
//   stage_events.cpp  keys, holes, explosions and the stage clear (their animations)
//   result_screen.cpp ShowResult: the result screen, the stage record, the save, the next stage
//   stage_start.cpp   StartStage, DropIn, ResetCounters, EndPlay
//   recording.cpp     the recording of a recorded test play
#include <array>
#include <cstdint>
#include <fstream>
#include <memory>
#include <span>
#include <string>
#include <vector>

#include "graphics/bitmap_x.h"
#include "board/board.h"
#include "board/board_state.h"
#include "rules/game_window.h"
#include "board/history.h"
#include "board/map_loading.h"
#include "board/rule_events.h"
#include "platform/save_file.h"
#include "board/stage_data.h"
#include "runtime/save_location.h"

namespace kibbo {

class TQAF;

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
    int Fd = -1;
    bool Open = false;
    int WriteError = 0;  // errno of a step that could not be written: the clear keeps the old .DID
    std::string FileName;
    bool ProblemTold = false;  // the player hears once that no recording can be made
};

// Screen layout of the board and the panel.
namespace Layout {
constexpr int32_t PlayAreaBottom = 444;  // rows 0..443: the board; 444..479: the panel
constexpr int32_t CellSize = 36;
constexpr int32_t PictureHeight = 48;
constexpr int32_t BandHeight = 12;
}  // namespace Layout

class TStage {
public:
    // A rules object without window or content, for running and checking the rules alone.
    TStage() = default;
    // The game's: StageNo 1, TotalScore 0, the eight sheets, A_VERSION, STAGENUM and VISUALMAP of
    // the archive, then HistoryLoaded from LoadHistory (a rejected HIST.DAT has shown its message).
    TStage(IGameWindow& window, const TQAF* archive);
    // A rules object that only draws boards (the stage studio): the sheets and the stage data of
    // the archive, but no save data, which it neither reads nor writes.
    struct DrawingOnly {};
    TStage(IGameWindow& window, const TQAF* archive, DrawingOnly);
    // Writes HIST.DAT when it was accepted; discards an open recording.
    ~TStage();
    TStage(const TStage&) = delete;
    TStage& operator=(const TStage&) = delete;

    // --- Stage data (stage.cpp) ---
    // The content's part of creation: DataVersion, StageCount, stage records and SceneFlags
    // sized to StageCount + 1 (zero-filled), SceneFlags from VISUALMAP.
    void LoadStageData(const IStageSource& source);
    // The data part of LoadMap for StageNo and PlayMode: Board, PreviewLayer, the player, the
    // exit, ExitDisguised, ScrollX and Author (kept when the map has none to give); VisitedLayer
    // cleared in test play. stageFile: the bytes of the test-play stage file.
    MapLoadResult LoadMapData(const IStageSource& source, std::span<const uint8_t> stageFile = {});
    // LoadMap of the game: the archive in normal play and the demonstration, the stage file of
    // the first command-line parameter in test play. A stage file too short to be one (or one
    // that cannot be read) shows its message and ends the program.
    void LoadMap();
    // The save data as they stand, and taking accepted save data in.
    HistoryData CollectHistory(bool effectOn) const;
    void TakeHistory(const HistoryData& data);
    // The stage record of StageNo after a clear in normal play; nothing for a stage number
    // without a record.
    void RecordStageClear();
    // SceneFlags of a stage; 0 for a number beyond the content.
    uint8_t SceneFlagsOf(int32_t stage) const;
    // Whether the archive holds the map of a stage of normal play (true without an archive,
    // where nothing can be told).
    bool HasStageMap(int32_t stage) const;
    // The stage record of a stage, or nullptr beyond the content.
    const StageRecord* RecordOf(int32_t stage) const;

    // --- Save data (save_data.cpp) ---
    // Where HIST.DAT is written: beside the program, or where ChooseSaveLocation says.
    std::string HistoryPath() const;
    // Reads and checks HIST.DAT (writing it first for a new player) and takes it in; false, after
    // its message, for a file of another data version, with a wrong check value, or one that
    // cannot be read. A file of another stage count with a right check value is carried over.
    bool LoadHistory();
    // Writes HIST.DAT in place of the old one as one step (a temporary file renamed over it);
    // false when it could not be written, and then the old file is as it was (the first such
    // failure of a run is told to the player). A replay verified with no player writes nothing.
    bool SaveHistory();

    // --- Drawing (board_drawing.cpp); all into the window's back buffer ---
    int32_t PictureX(int32_t x) const { return CellPictureX(x, ScrollX); }
    static int32_t PictureY(int32_t y) { return CellPictureY(y); }
    void DrawCell(int32_t x, int32_t y, bool withPlayer);
    void DrawCellTop(int32_t x, int32_t y);
    void DrawCellBottom(int32_t x, int32_t y);
    void DrawAnimFrame(int32_t x, int32_t y, int32_t i, int32_t r);
    // Actor frame n of AParts (keyed) at a window position; negative frames draw nothing.
    void DrawActorFrame(int32_t frame, int32_t px, int32_t py);
    void DrawActorFrameInto(TBitmapX& target, int32_t frame, int32_t px, int32_t py) const;
    // The player standing with a facing, keyed.
    void DrawStandingPlayer(TBitmapX& target, PlayerFacing facing, int32_t px, int32_t py) const;
    // The 36x48 board piece of a cell code at a picture position, keyed, as DrawCell draws it.
    void DrawPieceInto(TBitmapX& target, uint8_t code, int32_t px, int32_t py) const;
    // The moving picture of a bomb being pushed or sinking (28..32, 36), keyed.
    void DrawMovingBlock(uint8_t code, int32_t px, int32_t py);
    static TRect MovingBlockRect(uint8_t code);
    void DrawStage();
    void RedrawBoard(bool show);
    void DrawPreview();
    void DrawPanelBackground();
    void DrawTotal();
    void DrawStageScoreField(int32_t value, int32_t x, int32_t y);
    void DrawSteps();
    void DrawBestSteps(int32_t value);
    void DrawBestLine();
    void DrawPanelStageNo();
    void DrawBigStageNo(int32_t x, int32_t y);
    void DrawResultNumber(int32_t x, int32_t y, int32_t value);
    void DrawScores(bool show);
    void DrawKeyIcon();
    void EraseKeyIcon();
    // Copies a rectangle of the back buffer to the same place of the window, seen at once.
    void ShowRect(const TRect& rect);
    // The waiting animation, one tick of AnimCtrl.
    void IdleTick();
    // Rolls the figure in, centred on cx; answers the number of digits.
    int32_t RollNumber(int32_t cx, int32_t y, int32_t value);

    // --- Moves (player_moves.cpp) ---
    void MoveRight();
    void MoveLeft();
    void MoveUp();
    void MoveDown();
    void MoveIn(Direction direction);
    // The direction code toward the mouse pointer, or -1 while it lies on the player's picture.
    int32_t PointerDirection() const;
    void MoveToPointer();
    void Undo();
    void BackOneStep();

    // --- Keys, holes, explosions, the stage clear and the result (stage_events.cpp) ---
    void AnimateKeyTaken();
    void AnimateExitOpening(int32_t exitX, int32_t exitY);
    void DropBlock(int32_t holeX, int32_t holeY, uint8_t code);
    void AnimateExplosionFrame(const ExplosionFrameInfo& frame);
    void AnimateExplosionEnd(const ExplosionResult& result);
    void AnimateStageClear();
    void AnimateClearBonus(const ClearResult& clear);
    // The stage clear of the stage in play, as walking into the open exit runs it.
    void StageClear();
    // Ends the stage in every play mode; in normal play the next stage is posted.
    void ShowResult(bool discard);
    // The result screen of a cleared stage in normal play.
    void ShowResultScreen();

    // --- Stage start (stage_start.cpp) ---
    // stage: a number, 9999 test play, 10000 the demonstration, -1 the stage in play again.
    void StartStage(int32_t stage, PlayModeKind mode, bool skipScene);
    void DropIn();
    void ResetCounters();
    void EndPlay();
    // The two lines of the start card below the stage number.
    static std::string AuthorLine(int32_t stageNo, const std::string& author);
    static int32_t AuthorLineX(const std::string& line);

    // --- Recording of a recorded test play (recording.cpp) ---
    void CreateRecording();
    void RewindRecording();
    void AppendRecording(uint8_t code);
    // Closes the recording and deletes its temporary file.
    void DiscardRecording();
    // The trailer, then the temporary file becomes the stage file's .DID.
    void FinishRecording();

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

private:
    friend class StageAnimator;

    // The window's parts; only a game rules object has them.
    bool HasWindow() const { return StoredWindow != nullptr; }
    TBitmapX& Back() const;
    const TBitmapX& Sheet(const std::unique_ptr<TBitmapX>& sheet) const;
    // Tells the window the two menu items as the rules leave them.
    void SyncMenuItems();
    void TraceScore() const;
    // The walk and push animations.
    void AnimateWalk(Direction direction);
    void AnimatePush(Direction direction, uint8_t code);
    // The six frames of a walk (blockCode 0) or a push of the bomb blockCode.
    void AnimateMoveFrames(Direction direction, int32_t firstFrame, uint8_t blockCode);

    // Save data: the stage count of another content carried into this one's layout.
    bool CarryHistoryOver(const HistoryData& old, std::span<const uint8_t> oldBytes);
    void TellSaveFailure(const std::string& path, int error);

    IGameWindow* StoredWindow = nullptr;
    const TQAF* StoredArchive = nullptr;
    std::unique_ptr<MoveObserver> Animator;
    SaveLocation StoredSaveLocation;
    // False for a replay with no player: it reads the save data but never writes them.
    bool SavesAllowed = true;
    bool SaveFailureTold = false;
    int64_t CreatedAtNs = 0;  // the wall clock at creation: older temporary files are leftovers
};

}  // namespace kibbo
