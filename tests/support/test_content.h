#pragma once
// A small game content built in code: stage maps from text, the sheets, fonts and screens the
// game draws, written as KIBBO.QAF into a folder. The pictures are plain but readable in a
// screenshot: pieces in distinct colours, a round player with a nose in its facing direction,
// digits and letters rendered with the canvas font.
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "content/fixtures.h"

namespace kibbo::testing {

// One stage map. Rows are placed with their first character at (X0, Y0); other cells are empty.
//   ' ' empty   '#' wall (1)   '_' floor   'P' start (5)   'o' hole   'E' open exit   'e' closed exit
//   'k' key   '9' '0' breakable walls   'b' block 24   'X' exit block 25   'K' key block 26
//   'r' 'g' 'y' 'c' 'm' bombs 28..32   '*' chain bomb 36
struct TestMap {
    std::vector<std::string> Rows;
    int32_t X0 = 0;
    int32_t Y0 = 0;
    int32_t CentringSwitch = 0;  // 0 centres the board
    int32_t ExitDisguised = 0;
    std::string Author = "tester";
};

std::vector<uint8_t> MapBytes(const TestMap& map);

struct TestContent {
    int32_t DataVersion = 3;
    std::vector<TestMap> Stages;                      // Map000, Map001, ...
    std::optional<int32_t> StageNum;                  // STAGENUM; default: the last stage number
    std::vector<uint8_t> SceneFlags;                  // VISUALMAP
    std::optional<TestMap> Demo;                      // DEMOMAP
    std::vector<uint8_t> DemoSteps;                   // DEMOSTEP
    std::vector<content::FixtureEntry> ExtraEntries;  // added after everything else
    bool Pictures = true;                             // the sheets, fonts and screens
    // The three songs as MIDI files "Menu", "Visual" and "Play" beside the archive (where the
    // game looks for them without MDAT.DLL): a few seconds of notes each, looped by the game.
    bool Songs = false;
};

// A ring of walls around columns x0..x1, rows y0..y1 with floor inside and the given rows put
// over it at (x0 + 1, y0 + 1): the usual closed board of a test stage.
TestMap WalledMap(int32_t x0, int32_t y0, int32_t x1, int32_t y1, const std::vector<std::string>& inside);

std::vector<content::FixtureEntry> ContentEntries(const TestContent& content);
// Writes dir/KIBBO.QAF, and the song files when the content has them.
void WriteContent(const std::string& dir, const TestContent& content);

// The colour a test piece of this code shows at the middle of its square.
TColor PieceColour(uint8_t code);
// The colour of the player's body in the test sheets.
constexpr TColor PlayerColour = 0xF0F0F0;
// The lighter squares of the test programs' logo (a program resource, see program_resources.cpp).
constexpr TColor LogoColour = 0x40C0F0;

}  // namespace kibbo::testing
