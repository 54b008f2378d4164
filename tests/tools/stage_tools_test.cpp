// The stage tools as a designer runs them: the built kibbo-map and kibbo-solve beside the test
// program, on stage files written here.
#include <gtest/gtest.h>

#include <sys/wait.h>

#include <cstdio>
#include <filesystem>
#include <string>

#include "common/file_bytes.h"
#include "content/fixtures.h"
#include "shell/program.h"

namespace kibbo {
namespace {

namespace fs = std::filesystem;

// Runs the stage tools as child processes through a shell and checks their exit status and the
// words they print. A test writes stage texts or a manifest into the fixture's temporary folder,
// passes those paths to a tool, and reads back the status and the captured output. The stages
// share one small shape, a walled corridor on row 2, so a test varies just the characters of that
// corridor. The fixture skips its tests when either tool is absent.
struct ToolRun {
    int Status = -1;
    std::string Output;  // standard output and standard error together
};

// The arguments are paths this test made (no spaces, no quotes), so a shell line is safe.
ToolRun RunTool(const std::string& tool, const std::string& arguments) {
    ToolRun run;
    const std::string command = ExecutableDir() + tool + " " + arguments + " 2>&1";
    // A pipe opened for reading carries standard output alone, so the 2>&1 in the command is what
    // lets the tests see error messages.
    FILE* pipe = ::popen(command.c_str(), "r");
    if (!pipe) return run;
    char buffer[4096];
    // Reads to the end of the output before pclose, so the tool is not cut off while it still
    // writes. Appending by length keeps any zero byte.
    for (size_t got; (got = std::fread(buffer, 1, sizeof buffer, pipe)) > 0;) run.Output.append(buffer, got);
    const int status = ::pclose(pipe);
    // A normal exit gives the tool's own code, or 127 when the shell cannot find the command.
    // Anything else becomes -1, which no test expects.
    run.Status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    return run;
}

// Builds 14 lines of 20 cells. Walls fill columns 1 to 8 of rows 1 and 3, and the given row starts
// at column 1 of row 2, so an eight-character row with '#' at both ends closes the corridor.
std::string StageText(const std::string& row) {
    std::string text = "author: test\nmap\n";
    for (int y = 0; y < 14; ++y) {
        std::string line(20, '.');
        if (y == 1 || y == 3) line.replace(1, 8, "########");
        if (y == 2) line.replace(1, row.size(), row);
        text += line + "\n";
    }
    return text;
}

class StageTools : public ::testing::Test {
protected:
    void SetUp() override {
        if (!fs::exists(ExecutableDir() + "kibbo-map") || !fs::exists(ExecutableDir() + "kibbo-solve"))
            GTEST_SKIP() << "the stage tools are not built beside the test program";
        // Made after the skip check: a skipped test never runs its body, so nothing uses the null
        // pointer.
        StoredDir = std::make_unique<content::TempDir>("kibbo-stage-tools");
    }
    std::string Write(const std::string& name, const std::string& text) {
        const std::string path = StoredDir->File(name);
        testing::WriteBytes(path, std::vector<uint8_t>(text.begin(), text.end()));
        return path;
    }
    std::unique_ptr<content::TempDir> StoredDir;
};

TEST_F(StageTools, ToBinaryRefusesWhatCheckRefusesUnlessForced) {
    // The corridor has an exit but no '@', the start cell that the good stage below has.
    const std::string noStart = Write("nostart.txt", StageText("#   1 E#"));
    const std::string out = StoredDir->File("nostart.map");
    const ToolRun refused = RunTool("kibbo-map", "to-binary " + noStart + " " + out);
    EXPECT_EQ(refused.Status, 1) << refused.Output;
    EXPECT_NE(refused.Output.find("the map has no start cell"), std::string::npos) << refused.Output;
    EXPECT_NE(refused.Output.find("--force"), std::string::npos) << refused.Output;
    EXPECT_FALSE(fs::exists(out));

    // Forcing changes the status and writes the file, but the complaint must still be printed.
    const ToolRun forced = RunTool("kibbo-map", "to-binary " + noStart + " " + out + " --force");
    EXPECT_EQ(forced.Status, 0) << forced.Output;
    EXPECT_NE(forced.Output.find("the map has no start cell"), std::string::npos) << forced.Output;
    EXPECT_TRUE(fs::exists(out));

    // The output path already exists from the forced run, so this also converts over an existing
    // file. Success must print nothing.
    const ToolRun good = RunTool("kibbo-map", "to-binary " + Write("good.txt", StageText("#@  1 E#")) + " " + out);
    EXPECT_EQ(good.Status, 0) << good.Output;
    EXPECT_TRUE(good.Output.empty()) << good.Output;
}

TEST_F(StageTools, CheckNamesPiecesAndEscapesControlCharacters) {
    std::string ring = StageText("#@  1 E#");
    // The 4 skips "map\n" and the 3 picks column 3, giving the (3, 0) expected in the message.
    ring[ring.find("map\n") + 4 + 3] = '2';  // a bomb on row 0
    const ToolRun pieces = RunTool("kibbo-map", "check " + Write("ring.txt", ring));
    EXPECT_EQ(pieces.Status, 1);
    EXPECT_NE(pieces.Output.find("(3, 0) of the outer ring holds '2' bomb, colour 2 (blue)"), std::string::npos)
        << pieces.Output;

    std::string tab = StageText("#@  1 E#");
    // Column 0 of row 0 becomes a real tab.
    tab[tab.find("map\n") + 4] = '\t';
    // Two faulty files in one run: both messages are expected, so the first failure must not end
    // the check.
    const ToolRun control =
        RunTool("kibbo-map", "check " + Write("tab.txt", tab) + " " + Write("key.txt", "author: x\nsc\tene: 1\nmap\n"));
    EXPECT_EQ(control.Status, 1);
    EXPECT_NE(control.Output.find("unknown cell character '\\t' in column 0"), std::string::npos) << control.Output;
    EXPECT_NE(control.Output.find("unknown key \"sc\\tene\""), std::string::npos) << control.Output;
    EXPECT_EQ(control.Output.find('\t'), std::string::npos);
}

TEST_F(StageTools, BuildStagesFailsNamingAStageTheManifestLacks) {
    const std::string first = Write("stage000.txt", StageText("#@  1 E#"));
    const std::string second = Write("stage001.txt", StageText("#@ 1  E#"));
    // Lists stage 0 alone while two stage files are passed, so stage 1 is the one without a line.
    const std::string manifest = Write("stages.manifest",
                                       "# the stages\nMap000 - stages/map000.map\n"
                                       "MMAP000 VXC pictures/mmap000.png\n");
    const std::string made = StoredDir->File("made");
    const ToolRun missing =
        RunTool("kibbo-map", "build-stages " + made + " --listed " + manifest + " " + first + " " + second);
    EXPECT_EQ(missing.Status, 1) << missing.Output;
    EXPECT_NE(missing.Output.find("stage001.txt is stage 1, but " + manifest + " has no line for Map001"),
              std::string::npos)
        << missing.Output;
    // A refused build must not leave the stage count file behind.
    EXPECT_FALSE(fs::exists(made + "/data/STAGENUM"));

    // A manifest that lists a stage beyond the files fails too; the right one builds.
    Write("stages.manifest", "Map000 - a\nMMAP000 VXC b\nMap001 - c\nMMAP001 VXC d\nMap002 - e\n");
    const ToolRun beyond =
        RunTool("kibbo-map", "build-stages " + made + " --listed " + manifest + " " + first + " " + second);
    EXPECT_EQ(beyond.Status, 1);
    EXPECT_NE(beyond.Output.find("lists Map002, but there are only 2 stage files"), std::string::npos) << beyond.Output;
    // Rewrites the same path, so the manifest variable still names the file used by the next run.
    Write("stages.manifest", "Map000 - a\nMMAP000 VXC b\nMap001 - c\nMMAP001 VXC d\n");
    const ToolRun built =
        RunTool("kibbo-map", "build-stages " + made + " --listed " + manifest + " " + first + " " + second);
    EXPECT_EQ(built.Status, 0) << built.Output;
    EXPECT_TRUE(fs::exists(made + "/data/STAGENUM"));
}

TEST_F(StageTools, SolveTableHasARowPerStage) {
    const std::string walk = Write("walk.txt", StageText("#@    E#"));
    // A wall stands between the start and the exit, so this stage cannot be solved.
    const std::string sealed = Write("sealed.txt", StageText("#@  1#E#"));
    const ToolRun table = RunTool("kibbo-solve", "--table " + walk + " " + sealed);
    EXPECT_EQ(table.Status, 1) << table.Output;  // one stage has no solution
    // Position 0 means the table comes first, with no message ahead of it. The start at column 2
    // and the exit at column 7 make 5 steps. The match stops before the states and time, which are
    // not fixed here.
    EXPECT_EQ(table.Output.find("| stage | steps | score | pushes | explosions | states | time (ms) |\n"
                                "|---|---:|---:|---:|---:|---:|---:|\n| " +
                                walk + " | 5 | 1000 | 0 | 0 | "),
              0u)
        << table.Output;
    EXPECT_NE(table.Output.find("| " + sealed + " | no solution |"), std::string::npos) << table.Output;

    // The same corridor still takes 5 steps, but the tool must not present an --any answer as the
    // shortest.
    const ToolRun any = RunTool("kibbo-solve", walk + " --any");
    EXPECT_EQ(any.Status, 0) << any.Output;
    EXPECT_NE(any.Output.find("5 steps, stage score 1000"), std::string::npos) << any.Output;
    EXPECT_NE(any.Output.find("not the shortest"), std::string::npos) << any.Output;
}

}  // namespace
}  // namespace kibbo
