#pragma once
// Screens of the shell run against a stand-in for the game window: the headless test window of
// the effect tests (back buffer, scheduled input, a record of every effect frame) behind the
// interface the screens and the rules see, with the effects option, the game mode, the songs
// and the cursor calls kept where tests can look at them. The content archive is built in code.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "content/fixtures.h"
#include "effects/effect_test_window.h"
#include "rules/game_window.h"

namespace kibbo::testing {

class FakeGameWindow final : public IGameWindow {
public:
    FakeGameWindow(TBitmapX& back, platform::Form& form, const headless::HeadlessBackend& backend)
        : StoredBack(back), StoredForm(form), Backend(backend) {}

    struct CursorCall {
        uint32_t At;
        int32_t Cursor;
        bool Show;
    };

    bool Effect = true;
    GameModeKind Mode = GameModeKind::Busy;
    std::vector<int32_t> Songs;
    std::vector<CursorCall> Cursors;

    GameModeKind GetGameMode() const override { return Mode; }
    void SetGameMode(GameModeKind mode) override { Mode = mode; }
    // As the window does: the cursor, a repaint asked for, pending messages handled.
    void SetWaitCursor(int32_t cursor, bool show) override;
    bool PopupEnabled() const override { return Popup; }
    void SetPopupEnabled(bool enabled) override { Popup = enabled; }
    void SetMenuItemEnabled(GameMenuItem, bool) override {}
    bool EffectOn() const override { return Effect; }
    void SetEffectOn(bool on) override { Effect = on; }
    void StartAnimTimer() override {}
    void StopAnimTimer() override {}
    void PostPlayLoop(int32_t, int32_t) override {}
    void GoTitle() override {}
    void RunIdleHandlerOnce() override {}
    void EndGame() override {}
    [[noreturn]] void HaltProgram() override;
    void ShowScene(int32_t, uint8_t, bool) override {}
    void PlaySong(int32_t index) override { Songs.push_back(index); }
    void StopSong() override {}
    TBitmapX& Back() override { return StoredBack; }
    platform::Form& Window() override { return StoredForm; }

private:
    TBitmapX& StoredBack;
    platform::Form& StoredForm;
    const headless::HeadlessBackend& Backend;
    bool Popup = false;
};

class ScreenTest : public EffectWindow {
protected:
    void SetUp() override;
    void TearDown() override;

    // Opens an archive of these entries as the game's content archive.
    void UseArchive(const std::vector<content::FixtureEntry>& entries);

    std::unique_ptr<FakeGameWindow> StoredWindow;

private:
    std::unique_ptr<content::TempArchive> ArchiveFile;
};

// An archive entry holding a picture (as a 24-bit Windows bitmap, so its pixels stand exactly).
content::FixtureEntry PictureEntry(const std::string& name, int32_t width, int32_t height,
                                   const content::ColourAt& colour);
content::FixtureEntry SolidEntry(const std::string& name, int32_t width, int32_t height, TColor colour);

// A digit strip of 14 glyphs, 10x20 each, every glyph one solid colour of its own, so that the
// figures drawn with it can be read back from the pixels.
constexpr int32_t DigitCellWidth = 10;
constexpr int32_t DigitCellHeight = 20;
TColor DigitGlyphColour(int32_t glyph);
content::FixtureEntry DigitFontEntry(const std::string& name);
// The characters in `cells` cells at (x, y) drawn with that strip ('?' where none is).
std::string ReadDigits(const raster::Bitmap& bitmap, int32_t x, int32_t y, int32_t cells);

}  // namespace kibbo::testing
