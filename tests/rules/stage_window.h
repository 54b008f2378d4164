#pragma once
// A game rules object on a headless window (see common/headless_window.h): the test fixture is
// the window the rules call (IGameWindow), with a 640x480 back buffer that the window's paint
// shows, a program folder of its own for HIST.DAT, and a content archive of solid-colour sheets
// so that what the rules drew can be read back from the pixels: every board piece, actor frame
// and digit glyph has a colour of its own.
#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "archive/qaf.h"
#include "board/board_text.h"
#include "common/headless_window.h"
#include "content/fixtures.h"
#include "content/png_io.h"
#include "graphics/bitmap_x.h"
#include "platform/application.h"
#include "platform/system.h"
#include "rules/game_window.h"
#include "rules/stage.h"
#include "runtime/runtime.h"
#include "runtime/wave_sounds.h"

namespace kibbo::test {

namespace headless = platform::headless;

// Colours of the fixture's sheets. Pieces: the square of code c (its top 4 rows transparent),
// its front face (lower 12 rows) darker. Actor frames: one solid colour each. Digit glyphs: one per glyph and sheet.
inline TColor PieceSquare(uint8_t code) { return RGBColor(uint8_t(code * 5 + 10), 100, 200); }
inline TColor PieceFace(uint8_t code) { return RGBColor(uint8_t(code * 5 + 10), 50, 120); }
inline TColor FrameColour(int32_t frame) { return RGBColor(uint8_t(frame % 256), uint8_t(200 + frame / 256), 30); }
// Sheets 1..4 are Numeric .. Numeric4; glyph g of a sheet.
inline TColor GlyphColour(int32_t sheet, int32_t glyph) {
    return RGBColor(uint8_t(40 + 10 * glyph), uint8_t(40 * sheet), 250);
}
constexpr TColor PanelColour = 0x000000;
constexpr TColor KeyIconColour = 0x00E0E0;
constexpr TColor CardColour = 0x553311;

struct DigitSheet {
    const char* Name;
    int32_t Sheet;
    int32_t Width;
    int32_t Height;
};
constexpr DigitSheet Numeric{"Numeric", 1, 24, 36};
constexpr DigitSheet Numeric2{"Numeric2", 2, 12, 16};
constexpr DigitSheet Numeric3{"Numeric3", 3, 20, 30};
constexpr DigitSheet Numeric4{"Numeric4", 4, 10, 14};

inline std::vector<uint8_t> Bmp24(int32_t w, int32_t h, const content::ColourAt& colour) {
    return content::MakeBmp(w, h, 24, colour);
}

inline content::FixtureEntry DigitEntry(const DigitSheet& d) {
    return {d.Name, "BMP",
            Bmp24(14 * d.Width, d.Height, [d](int32_t x, int32_t) { return GlyphColour(d.Sheet, x / d.Width); })};
}

// The characters of a figure drawn with a digit sheet ('?' where no glyph is).
inline std::string ReadFigure(const raster::Bitmap& bitmap, const DigitSheet& d, int32_t x, int32_t y, int32_t cells,
                              bool added = false) {
    static constexpr char Glyphs[] = "0123456789.- %";
    std::string text;
    for (int32_t i = 0; i < cells; ++i) {
        const TColor c = bitmap.GetPixel(x + d.Width * i + d.Width / 2, y + d.Height / 2);
        char found = '?';
        for (int32_t g = 0; g < 14; ++g)
            if (c == GlyphColour(d.Sheet, g)) found = Glyphs[g];
        text += found;
    }
    return text;
}

// The sheets and screens the rules draw from.
inline std::vector<content::FixtureEntry> SheetEntries() {
    std::vector<content::FixtureEntry> e;
    e.push_back({"BPARTS", "BMP", Bmp24(16 * 36, 3 * 48, [](int32_t x, int32_t y) {
                     // The top 4 rows are transparent, so what lies under a picture shows there.
                     const uint8_t code = uint8_t((y / 48) * 16 + x / 36);
                     if (y % 48 < 4) return KeyColor;
                     return y % 48 < 36 ? PieceSquare(code) : PieceFace(code);
                 })});
    e.push_back({"AParts", "BMP",
                 Bmp24(360, 13 * 48, [](int32_t x, int32_t y) { return FrameColour((y / 48) * 10 + x / 36); })});
    // The panel black, but its key-icon area (486, 2)-(519, 34) marked so an erase shows.
    e.push_back({"PlayStage", "BMP", Bmp24(640, 36, [](int32_t x, int32_t y) {
                     return x >= 486 && x < 519 && y >= 2 && y < 34 ? TColor(0x102030) : PanelColour;
                 })});
    for (const DigitSheet& d : {Numeric, Numeric2, Numeric3, Numeric4}) e.push_back(DigitEntry(d));
    e.push_back({"Key", "BMP", Bmp24(32, 32, [](int32_t, int32_t) { return KeyIconColour; })});
    e.push_back({"START", "BMP", Bmp24(180, 100, [](int32_t, int32_t) { return CardColour; })});
    e.push_back({"AN915", "BMP", Bmp24(95 * 9, 12, [](int32_t x, int32_t) {
                     return x % 9 == 0 ? KeyColor : RGBColor(uint8_t(x / 9 + 32), 255, 255);
                 })});
    return e;
}

// A stage map from board text; 'P' becomes the start cell.
inline std::vector<uint8_t> MapFromText(std::initializer_list<std::string_view> rows, int32_t x0 = 1, int32_t y0 = 1,
                                        std::string_view author = "author", int32_t centring = 1) {
    BoardState s = BoardFromText(rows, x0, y0);
    s.Set(s.PlayerX, s.PlayerY, CellCode::Start);
    return MapBytes(s.Board, centring, 0, author);
}

class StageWindowTest : public testing::HeadlessWindowTest, public IGameWindow {
protected:
    void SetUp() override {
        InstallHeadless();
        platform::SetParams({});
        MakeGameForm();
        StoredBack = std::make_unique<TBitmapX>(640, 480, TColor(0));
        StoredForm->OnPaint = [this] {
            auto to = StoredForm->Framebuffer().Pixels();
            auto from = StoredBack->Pixels();
            if (to.size() == from.size()) std::memcpy(to.data(), from.data(), to.size());
        };
        ShowMainForm("stage test");
        StoredDir = std::make_unique<content::TempDir>("kibbo-stage");
        StartRuntime(StoredDir->Path() + "/");
        OpenSound();
        platform::Application::Instance().ProcessMessages();
    }

    void TearDown() override {
        StoredStage.reset();
        CloseSound();
        EndRuntime();
        CloseWindow();
        StoredArchive.reset();
        ArchiveFile.reset();
    }

    // The archive: the sheets and these maps and entries.
    void UseContent(const std::vector<std::vector<uint8_t>>& maps, std::vector<content::FixtureEntry> extra = {},
                    int32_t version = 3) {
        std::vector<content::FixtureEntry> e = SheetEntries();
        e.push_back({"A_VERSION", "", WordBytes(version)});
        e.push_back({"STAGENUM", "", WordBytes(int32_t(maps.size()) - 1)});
        for (size_t i = 0; i < maps.size(); ++i) {
            char name[16];
            std::snprintf(name, sizeof name, "Map%3.3d", int(i));
            e.push_back({name, "", maps[i]});
        }
        for (auto& x : extra) e.push_back(std::move(x));
        ArchiveFile = std::make_unique<content::TempArchive>(e);
        StoredArchive = std::make_unique<TQAF>(ArchiveFile->Path());
        ASSERT_TRUE(StoredArchive->IsOpen());
    }

    // Creates the rules object (which reads or writes HIST.DAT).
    TStage& MakeStage() {
        StoredStage = std::make_unique<TStage>(*this, StoredArchive.get());
        return *StoredStage;
    }

    std::string HistPath() const { return StoredDir->File("HIST.DAT"); }
    std::vector<std::string> Trace(std::string_view event) const {
        std::vector<std::string> out;
        const std::string key = " " + std::string(event);
        for (const std::string& line : Backend->TraceLines()) {
            const size_t at = line.find(' ');
            if (at == std::string::npos) continue;
            const std::string rest = line.substr(at);
            if (rest == key)
                out.push_back("");
            else if (rest.rfind(key + " ", 0) == 0)
                out.push_back(rest.substr(key.size() + 1));
        }
        return out;
    }
    // A message box's text as its trace line holds it: line breaks as the two characters \r.
    static std::string AsTraced(std::string_view text) {
        std::string out;
        for (char c : text) out += c == '\r' ? std::string("\\r") : std::string(1, c);
        return out;
    }
    // A left click (pressed, released 30 ms later) at a virtual time.
    void ClickAt(uint32_t at, int32_t x = 600, int32_t y = 20) {
        platform::InputEvent press;
        press.Type = platform::InputEvent::Kind::MouseDown;
        press.Button = MouseButton::Left;
        press.X = x;
        press.Y = y;
        Backend->ScheduleEvent(at, press);
        platform::InputEvent release = press;
        release.Type = platform::InputEvent::Kind::MouseUp;
        Backend->ScheduleEvent(at + 30, release);
    }
    // The window at a virtual time, through a shot taken as the clock passes it: scheduled under a
    // name, or under the time itself, and read back after the run.
    void ScheduleShot(uint32_t at, const std::string& name) {
        platform::InputEvent shot;
        shot.Type = platform::InputEvent::Kind::Shot;
        shot.Name = StoredDir->File(name);
        Backend->ScheduleEvent(at, shot);
    }
    content::RgbaImage Shot(const std::string& name) {
        content::RgbaImage image;
        std::string error;
        EXPECT_TRUE(content::ReadPngFile(StoredDir->File(name), image, error)) << error;
        return image;
    }
    void ShotAt(uint32_t at) { ScheduleShot(at, ShotName(at)); }
    content::RgbaImage Shot(uint32_t at) { return Shot(ShotName(at)); }
    static std::string ShotName(uint32_t at) { return "shot" + std::to_string(at) + ".png"; }
    // A screenshot's pixel; white with no alpha beyond its edges, a colour no sheet has.
    static TColor PixelOf(const content::RgbaImage& image, int32_t x, int32_t y) {
        if (x < 0 || y < 0 || x >= image.Width || y >= image.Height) return 0xFFFFFFFF;
        const uint8_t* p = image.Pixel(x, y);
        return RGBColor(p[0], p[1], p[2]);
    }
    // The characters of a figure in a screenshot, as ReadFigure reads them on a bitmap.
    static std::string ShotFigure(const content::RgbaImage& image, const DigitSheet& d, int32_t x, int32_t y,
                                  int32_t cells) {
        static constexpr char Glyphs[] = "0123456789.- %";
        std::string text;
        for (int32_t i = 0; i < cells; ++i) {
            const TColor c = PixelOf(image, x + d.Width * i + d.Width / 2, y + d.Height / 2);
            char found = '?';
            for (int32_t g = 0; g < 14; ++g)
                if (c == GlyphColour(d.Sheet, g)) found = Glyphs[g];
            text += found;
        }
        return text;
    }
    TColor BackAt(int32_t x, int32_t y) const { return StoredBack->GetPixel(x, y); }
    TColor WindowAt(int32_t x, int32_t y) { return StoredForm->Framebuffer().GetPixel(x, y); }

    // --- IGameWindow ---
    GameModeKind GetGameMode() const override { return Mode; }
    void SetGameMode(GameModeKind mode) override {
        Mode = mode;
        Modes.push_back(mode);
    }
    void SetWaitCursor(int32_t cursor, bool show) override {
        StoredForm->SetCursor(show ? cursor : 0);
        platform::Application::Instance().ProcessMessages();
    }
    bool PopupEnabled() const override { return Popup; }
    void SetPopupEnabled(bool enabled) override { Popup = enabled; }
    void SetMenuItemEnabled(GameMenuItem item, bool enabled) override { Items[int(item)] = enabled; }
    bool EffectOn() const override { return Effect; }
    void SetEffectOn(bool on) override { Effect = on; }
    void StartAnimTimer() override { AnimTimer = true; }
    void StopAnimTimer() override { AnimTimer = false; }
    void PostPlayLoop(int32_t w, int32_t l) override { Posts.push_back({w, l}); }
    void GoTitle() override { ++GoTitles; }
    void RunIdleHandlerOnce() override { ++IdlePasses; }
    void EndGame() override { ++EndGames; }
    struct Halted {};
    [[noreturn]] void HaltProgram() override { throw Halted{}; }
    void ShowScene(int32_t stage, uint8_t bits, bool after) override { Scenes.push_back({stage, bits, after}); }
    void PlaySong(int32_t index) override { Songs.push_back(index); }
    void StopSong() override {}
    TBitmapX& Back() override { return *StoredBack; }
    platform::Form& Window() override { return *StoredForm; }

    GameModeKind Mode = GameModeKind::Busy;
    std::vector<GameModeKind> Modes;
    bool Popup = false;
    bool Items[3] = {false, false, false};  // UnDo, BackOne, MapBack
    bool Effect = true;
    bool AnimTimer = false;
    std::vector<std::pair<int32_t, int32_t>> Posts;
    int GoTitles = 0, IdlePasses = 0, EndGames = 0;
    struct SceneCall {
        int32_t Stage;
        uint8_t Bits;
        bool After;
    };
    std::vector<SceneCall> Scenes;
    std::vector<int32_t> Songs;

    std::unique_ptr<TBitmapX> StoredBack;
    std::unique_ptr<content::TempDir> StoredDir;
    std::unique_ptr<content::TempArchive> ArchiveFile;
    std::unique_ptr<TQAF> StoredArchive;
    std::unique_ptr<TStage> StoredStage;
};

}  // namespace kibbo::test
