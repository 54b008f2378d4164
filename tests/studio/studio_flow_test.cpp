// The studio driven by scripts on the headless backend, on the built content: a stage drawn from
// nothing, checked and solved while it is drawn, saved, test-played to a clear through the game's
// own test play with its recording kept beside it, and replayed; recordings that go wrong, and
// where; the stage packed into a content folder's archive.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>

#include "archive/qaf.h"
#include "board/stage_data.h"
#include "board/stage_map.h"
#include "board/stage_replay.h"
#include "common/file_bytes.h"
#include "content/fixtures.h"
#include "content/png_io.h"
#include "platform/application.h"
#include "platform/backend.h"
#include "platform/backends/headless/headless_backend.h"
#include "platform/builtin_resources.h"
#include "platform/system.h"
#include "runtime/runtime.h"
#include "shell/program.h"
#include "shell/shell_state.h"
#include "studio/stage_document.h"
#include "studio/studio_program.h"
#include "studio/studio_window.h"
#include "support/script_builder.h"

namespace kibbo::studio {
namespace {

namespace fs = std::filesystem;
namespace headless = platform::headless;
using kibbo::testing::FileBytes;
using kibbo::testing::ScriptBuilder;
using kibbo::testing::WriteBytes;
using StudioLayout::CellCentre;
using StudioLayout::PaletteCentre;

struct StudioRun {
    std::vector<std::string> Studio;  // the arguments of every "studio" trace line
    std::vector<std::string> Trace;
    bool Has(const std::string& args) const { return std::find(Studio.begin(), Studio.end(), args) != Studio.end(); }
    bool HasPrefix(const std::string& prefix) const {
        return std::any_of(Studio.begin(), Studio.end(), [&](const std::string& s) { return s.rfind(prefix, 0) == 0; });
    }
    std::string Text() const {
        std::string out;
        for (const std::string& line : Trace) out += line + "\n";
        return out;
    }
};

// A program folder of the run's own with the built archive in it.
class StudioFlow : public ::testing::Test {
protected:
    void SetUp() override {
        const fs::path archive = fs::path(ExecutableDir()) / "KIBBO.QAF";
        if (!fs::exists(archive)) GTEST_SKIP() << "no built content beside the test program";
        fs::copy_file(archive, fs::path(StoredDir.Path()) / "KIBBO.QAF");
        ::setenv("KIBBO_STUDIO_RECENT", StoredDir.File("recent.txt").c_str(), 1);
    }

    std::string ProgramDir() const { return StoredDir.Path() + "/"; }
    std::string File(const std::string& name) const { return StoredDir.File(name); }

    StudioRun Run(const std::string& script, std::vector<std::string> args) {
        headless::HeadlessOptions o;
        o.ProgramDir = ProgramDir();
        std::vector<headless::ScriptEvent> events;
        std::string error;
        EXPECT_TRUE(headless::ParseScript(script, events, error)) << error;
        auto backend = std::make_unique<headless::HeadlessBackend>(o);
        backend->ExitProcessOnEnd = false;
        backend->ScheduleScript(events);
        headless::HeadlessBackend& raw = *backend;
        platform::InstallBackend(std::move(backend));
        platform::Application::Instance().Reset();
        platform::ReleaseAllKeys();
        ::setenv("XDG_RUNTIME_DIR", StoredDir.Path().c_str(), 1);
        platform::RegisterBuiltInResources();
        StudioOptions options;
        options.ProgramDir = ProgramDir();
        EXPECT_TRUE(ParseStudioArguments(args, options, error)) << error;
        try {
            RunStudio(options);
        } catch (const headless::HeadlessEnded&) {
            // A run that ended inside a test play: the shutdown the game did not reach.
            Archive.reset();
            MusicModule.reset();
            EndRuntime();
            ADD_FAILURE() << "the script ran out before the studio was closed";
        }
        platform::Application::Instance().Reset();
        StudioRun run;
        for (const std::string& line : raw.TraceLines()) {
            run.Trace.push_back(line);
            const size_t at = line.find(" studio ");
            if (at != std::string::npos) run.Studio.push_back(line.substr(at + 8));
        }
        return run;
    }

    content::TempDir StoredDir{"kibbo-studio-test"};
};

// The room the scripts draw: stone everywhere, a corridor on row 5 from x 3 to 10, the start at
// its west end, a bomb at 5 that must go into the hole at 8, the open exit at 10.
void DrawRoom(ScriptBuilder& s) {
    auto drag = [&s](TPoint from, TPoint to) {
        s.After(100).Press("left", from).After(50).Move(to).After(50).Release("left", to);
    };
    s.At(200).Tap("R");
    s.After(100).Click(PaletteCentre(1));
    drag(CellCentre(1, 1), CellCentre(18, 12));
    s.After(100).Click(PaletteCentre(CellCode::Floor));
    drag(CellCentre(3, 5), CellCentre(10, 5));
    s.After(100).Tap("P");
    s.After(100).Click(PaletteCentre(CellCode::Start)).After(100).Click(CellCentre(3, 5));
    s.After(100).Click(PaletteCentre(CellCode::FirstBomb)).After(100).Click(CellCentre(5, 5));
    s.After(100).Click(PaletteCentre(CellCode::OpenExit)).After(100).Click(CellCentre(10, 5));
    // The hole by keyboard: the piece before the open exit in the palette, two cells left.
    s.After(100).Tap("PageUp").After(50).Tap("Left").After(50).Tap("Left").After(50).Tap("Space");
    // A wall erased with the right button: an empty cell, never entered.
    s.After(100).Press("right", CellCentre(12, 8)).After(50).Release("right", CellCentre(12, 8));
}

StageFile RoomStage() {
    StageFile stage = TemplateStage();
    for (int32_t x = 1; x <= 18; ++x)
        for (int32_t y = 1; y <= 12; ++y) SetCell(stage.Cells, x, y, uint8_t(1));
    for (int32_t x = 3; x <= 10; ++x) SetCell(stage.Cells, x, 5, CellCode::Floor);
    SetCell(stage.Cells, 3, 5, CellCode::Start);
    SetCell(stage.Cells, 5, 5, CellCode::FirstBomb);
    SetCell(stage.Cells, 8, 5, CellCode::Hole);
    SetCell(stage.Cells, 10, 5, CellCode::OpenExit);
    SetCell(stage.Cells, 12, 8, CellCode::Empty);
    return stage;
}

TEST_F(StudioFlow, AStageDrawnFromNothingIsCheckedSolvedTestPlayedAndReplayed) {
    const std::string stagePath = File("room.txt");
    ScriptBuilder s;
    DrawRoom(s);
    s.After(100).Chord("Ctrl", "S");
    // The game's own test play: the stage starts, seven steps right clear it, a click ends the
    // result, and the studio comes back.
    s.After(200).Tap("F5");
    for (int i = 0; i < 7; ++i) s.After(i == 0 ? 12000 : 1500).Tap("Right");
    s.After(15000).Click({320, 240});
    s.After(4000).Tap("F6").After(200).Tap("8").After(3000).Quit();
    const StudioRun run = Run(s, {stagePath});

    EXPECT_TRUE(run.Has("new stage " + stagePath)) << run.Text();
    // While the start was walled in, the panel said so; once drawn, nothing is wrong with it.
    EXPECT_TRUE(run.Has("solver no-start 0 0 0")) << run.Text();
    EXPECT_TRUE(run.HasPrefix("solver solved 7 1000 ")) << run.Text();
    EXPECT_TRUE(run.Has("at 7 7 1000 cleared")) << run.Text();
    EXPECT_TRUE(run.Has("saved " + stagePath)) << run.Text();
    EXPECT_TRUE(run.Has("testplay cleared 7 1000")) << run.Text();
    EXPECT_TRUE(run.Has("replay cleared 7 1000")) << run.Text();

    // The file holds the stage as drawn, and the recording lies beside it and clears it.
    StageDocument saved;
    std::string error;
    ASSERT_TRUE(saved.Open(stagePath, error)) << error;
    EXPECT_EQ(saved.Stage().Cells, RoomStage().Cells);
    ASSERT_TRUE(saved.Recording.has_value());
    Recording recording;
    ASSERT_TRUE(ParseRecording(*saved.Recording, recording, error)) << error;
    EXPECT_EQ(recording.Steps, 7);
    BoardState start;
    ASSERT_TRUE(StageStartState(saved.Stage(), start));
    EXPECT_TRUE(ReplayCodes(start, recording.Codes).Ok());
}

TEST_F(StudioFlow, AReplaySaysWhereItGoesWrong) {
    struct Case {
        const char* Name;
        std::vector<uint8_t> Codes;
        int32_t Steps, Score;
        const char* Verdict;  // the start of the studio's verdict
        const char* Where;    // a part of it that says where
    };
    const Case cases[] = {
        {"blocked",
         {0, 0, 2, 0, 0, 0, 0},
         7,
         1000,
         "replay not-cleared 2 0",
         "diverged at step 3 (5,5): U moves nothing"},
        {"short",
         {0, 0, 0},
         7,
         1000,
         "replay not-cleared 3 0",
         "diverged at step 4 (6,5): the end marker comes before the stage is cleared"},
        {"trailer", {0, 0, 0, 0, 0, 0, 0}, 9, 1000, "replay not-cleared 7 1000", "promises 9 steps"},
        {"noaction", {0, 0, 9, 0, 0, 0, 0}, 7, 1000, "replay not-cleared 2 0", "diverged at step 3 (5,5)"},
        {"sound", {0, 0, 0, 0, 0, 0, 0}, 7, 1000, "replay cleared 7 1000", ""},
    };
    for (const Case& c : cases) {
        const std::string stagePath = File(std::string(c.Name) + ".map");
        WriteBytes(stagePath, StageBinary(RoomStage()));
        WriteBytes(File(std::string(c.Name) + ".DID"), RecordingBytes(c.Codes, c.Steps, c.Score));
        ScriptBuilder s;
        s.At(100).Tap("F6").After(100).Tap("Right").After(100).Tap("Space").After(5000).Quit();
        const StudioRun run = Run(s, {stagePath});
        ASSERT_TRUE(run.HasPrefix(c.Verdict)) << c.Name << "\n" << run.Text();
        const auto line = std::find_if(run.Studio.begin(), run.Studio.end(),
                                       [&](const std::string& l) { return l.rfind("replay ", 0) == 0; });
        EXPECT_NE(line->find(c.Where), std::string::npos) << c.Name << ": " << *line;
    }
}

TEST_F(StudioFlow, PackAddsTheStageToAContentFolderAndRebuildsTheArchive) {
    const std::string folder = File("content");
    const std::string qaf = fs::path(ExecutableDir()) / "kibbo-qaf";
    ASSERT_EQ(std::system((qaf + " extract " + ProgramDir() + "KIBBO.QAF " + folder + " > /dev/null").c_str()), 0);
    const std::string stagePath = File("room.map");
    WriteBytes(stagePath, StageBinary(RoomStage()));
    const int32_t before = ReadStageData(ArchiveStageSource(TQAF(ProgramDir() + "KIBBO.QAF"))).StageCount;

    ScriptBuilder s;
    s.At(100).Chord("Ctrl", "P").After(200).Quit();
    const StudioRun run = Run(s, {"--content", folder, stagePath});
    ASSERT_TRUE(run.Has("packed " + std::to_string(before + 1) + " " + ProgramDir() + "KIBBO.QAF")) << run.Text();
    const TQAF archive(ProgramDir() + "KIBBO.QAF");
    const ArchiveStageSource source(archive);
    EXPECT_EQ(ReadStageData(source).StageCount, before + 1);
    const auto map = source.LoadEntry(MapEntryName(before + 1));
    ASSERT_TRUE(map.has_value());
    EXPECT_EQ(*map, StageBinary(RoomStage()));

    // A folder whose manifest cannot be built is left as it was, and so is the archive.
    const std::vector<uint8_t> archiveBytes = FileBytes(ProgramDir() + "KIBBO.QAF");
    {
        std::vector<uint8_t> manifest = FileBytes(folder + "/qaf-manifest.txt");
        const std::string broken = "LOST - no-such-file.bin\n";
        manifest.insert(manifest.end(), broken.begin(), broken.end());
        WriteBytes(folder + "/qaf-manifest.txt", manifest);
    }
    const std::vector<uint8_t> manifestBefore = FileBytes(folder + "/qaf-manifest.txt");
    const StudioRun failed = Run(s, {"--content", folder, stagePath});
    EXPECT_TRUE(failed.HasPrefix("pack-failed the archive could not be built")) << failed.Text();
    EXPECT_EQ(FileBytes(folder + "/qaf-manifest.txt"), manifestBefore);
    EXPECT_EQ(FileBytes(ProgramDir() + "KIBBO.QAF"), archiveBytes);
    EXPECT_FALSE(fs::exists(folder + "/stages/map" + std::to_string(before + 2) + ".map"));
}

TEST_F(StudioFlow, HeaderFieldsUndoByKeysAndEditsNeverSavedAreKept) {
    using namespace StudioLayout;
    const std::string stagePath = File("head.txt");
    ScriptBuilder s;
    s.At(100).Click({RightLeft + 10, HeaderRow(0) + 9});
    s.After(50).KeyDown("Shift").After(20).Tap("A").After(20).KeyUp("Shift");
    s.After(50).Tap("b").After(50).Tap("1").After(50).Tap("x").After(50).Tap("Backspace").After(50).Tap("Enter");
    s.After(100).Click({RightLeft + 10, HeaderRow(1) + 9});  // centre: no
    s.After(100).Click({RightLeft + 10, HeaderRow(2) + 9}).After(100).Click({RightLeft + 10, HeaderRow(2) + 9});
    s.After(100)
        .Press("right", {RightLeft + 10, HeaderRow(2) + 9})
        .After(30)
        .Release("right", {RightLeft + 10, HeaderRow(2) + 9});
    s.After(100).Chord("Ctrl", "S");
    // A cell painted and taken back by keys, another left unsaved.
    s.After(100).Tap("Space").After(100).Chord("Ctrl", "Z").After(100).Chord("Ctrl", "Y").After(100).Chord("Ctrl", "Z");
    s.After(100).Tap("Right").After(50).Tap("Delete").After(100).Quit();
    const StudioRun run = Run(s, {stagePath});
    EXPECT_TRUE(run.Has("saved " + stagePath)) << run.Text();
    EXPECT_TRUE(run.Has("kept-unsaved " + File("head.unsaved.txt"))) << run.Text();

    StageDocument saved, kept;
    std::string error;
    ASSERT_TRUE(saved.Open(stagePath, error)) << error;
    EXPECT_EQ(saved.Stage().Author, "Ab1");
    EXPECT_EQ(saved.Stage().Words[0], 1);
    EXPECT_EQ(saved.Stage().Scene, std::optional<uint8_t>(1));
    EXPECT_EQ(saved.Stage().Cells, TemplateStage().Cells);
    ASSERT_TRUE(kept.Open(File("head.unsaved.txt"), error)) << error;
    // The cursor starts at (1, 1): the paint there was undone, (2, 1) was erased.
    EXPECT_EQ(CellAt(kept.Stage().Cells, 1, 1), CellCode::Floor);
    EXPECT_EQ(CellAt(kept.Stage().Cells, 2, 1), CellCode::Empty);
    EXPECT_EQ(kept.Stage().Author, "Ab1");
}

TEST_F(StudioFlow, TheSolutionPlaysOnTheBoardAndTheBoardExportsAsTheGameShowsIt) {
    const std::string stagePath = File("solve.map");
    WriteBytes(stagePath, StageBinary(RoomStage()));
    ScriptBuilder s;
    // Two single steps, one back, then the rest played at 8x.
    s.At(100).Tap("F7").After(10).Tap("Space").After(50).Tap("Right").After(50).Tap("Right").After(50).Tap("Left");
    s.After(50).Tap("8").After(50).Tap("Space").After(2000).Chord("Ctrl", "E").After(100).Quit();
    const StudioRun run = Run(s, {stagePath});
    const std::vector<std::string> expected = {"at 1 1 0 ", "at 2 2 0 ", "at 1 1 0 ", "at 2 2 0 "};
    std::vector<std::string> at;
    for (const std::string& line : run.Studio)
        if (line.rfind("at ", 0) == 0) at.push_back(line);
    ASSERT_GE(at.size(), 4u) << run.Text();
    EXPECT_EQ(std::vector<std::string>(at.begin(), at.begin() + 4), expected) << run.Text();
    EXPECT_EQ(at.back(), "at 7 7 1000 cleared") << run.Text();
    EXPECT_TRUE(run.Has("exported " + File("solve.png"))) << run.Text();
    content::RgbaImage image;
    std::string error;
    ASSERT_TRUE(content::ReadPngFile(File("solve.png"), image, error)) << error;
    EXPECT_EQ(image.Width, 640);
    EXPECT_EQ(image.Height, 480);
}

TEST_F(StudioFlow, SaveAsTypedPathChangesTheFormAndOpenTakesItBack) {
    const std::string textPath = File("typed.txt");
    StageFile stage = RoomStage();
    std::string text, error;
    ASSERT_TRUE(FormatStageText(stage, text, error)) << error;
    WriteBytes(textPath, std::vector<uint8_t>(text.begin(), text.end()));
    auto type = [](ScriptBuilder& s, const std::string& keys) {
        for (char c : keys) s.After(30).Tap(std::string(1, c));
    };
    ScriptBuilder s;
    s.At(100).KeyDown("Ctrl").After(10).KeyDown("Shift").After(10).Tap("S").After(10).KeyUp("Shift").After(10).KeyUp(
        "Ctrl");
    type(s, "b-2.map");
    s.After(30).Tap("Enter");
    // The path to open starts in the folder of the stage in hand.
    s.After(100).Chord("Ctrl", "O");
    type(s, "typed.txt");
    s.After(30).Tap("Enter").After(100).Quit();
    const StudioRun run = Run(s, {textPath});
    const std::string binaryPath = File("b-2.map");
    EXPECT_TRUE(run.Has("saved " + binaryPath)) << run.Text();
    EXPECT_EQ(std::count(run.Studio.begin(), run.Studio.end(), "opened " + textPath), 2) << run.Text();
    const std::vector<uint8_t> bytes = FileBytes(binaryPath);
    EXPECT_EQ(bytes, StageBinary(stage));
}

}  // namespace
}  // namespace kibbo::studio
