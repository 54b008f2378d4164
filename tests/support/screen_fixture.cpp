/*
 * Gives a screen test a recording game window and pictures whose figures can be read back from
 * pixels. SetUp builds the window over the back buffer, form and backend that EffectWindow::SetUp
 * has prepared, so the base runs first there and last in TearDown. DigitFontEntry and ReadDigits
 * both rely on DigitGlyphColour, so the strip and its reader stay in step.
 */
#include "support/screen_fixture.h"

#include <stdexcept>

#include "archive/qaf.h"
#include "shell/shell_state.h"

namespace kibbo::testing {

void FakeGameWindow::SetWaitCursor(int32_t cursor, bool show) {
    // The time is noted before messages are handled, so it belongs to the call itself.
    Cursors.push_back({Backend.Now(), cursor, show});
    StoredForm.SetCursor(show ? cursor : 0);
    StoredForm.Invalidate();
    platform::Application::Instance().ProcessMessages();
}

void FakeGameWindow::HaltProgram() { throw std::runtime_error("program halted"); }

void ScreenTest::SetUp() {
    EffectWindow::SetUp();
    StoredWindow = std::make_unique<FakeGameWindow>(*BackBuffer, *StoredForm, *Backend);
}

void ScreenTest::TearDown() {
    // Archive goes before the temporary file it was opened on.
    Archive.reset();
    ArchiveFile.reset();
    StoredWindow.reset();
    EffectWindow::TearDown();
}

void ScreenTest::UseArchive(const std::vector<content::FixtureEntry>& entries) {
    // Same order when replacing. A failed assertion leaves only this function, so the calling test
    // carries on.
    Archive.reset();
    ArchiveFile = std::make_unique<content::TempArchive>(entries);
    Archive = std::make_unique<TQAF>(ArchiveFile->Path());
    ASSERT_TRUE(Archive->IsOpen()) << Archive->OpenError();
}

content::FixtureEntry PictureEntry(const std::string& name, int32_t width, int32_t height,
                                   const content::ColourAt& colour) {
    return {name, "BMP", content::MakeBmp(width, height, 24, colour)};
}

content::FixtureEntry SolidEntry(const std::string& name, int32_t width, int32_t height, TColor colour) {
    return PictureEntry(name, width, height, [colour](int32_t, int32_t) { return colour; });
}

// Red climbs from 20 to 215 over glyphs 0 to 13, which keeps all 14 colours distinct and within a
// byte.
TColor DigitGlyphColour(int32_t glyph) { return RGBColor(uint8_t(20 + 15 * glyph), 210, 90); }

content::FixtureEntry DigitFontEntry(const std::string& name) {
    return PictureEntry(name, 14 * DigitCellWidth, DigitCellHeight,
                        [](int32_t x, int32_t) { return DigitGlyphColour(x / DigitCellWidth); });
}

std::string ReadDigits(const raster::Bitmap& bitmap, int32_t x, int32_t y, int32_t cells) {
    static constexpr char Glyphs[] = "0123456789.- %";
    std::string text;
    for (int32_t i = 0; i < cells; ++i) {
        // Samples the middle of the cell: with x = 100, cell 2 is read at 125. The match is exact,
        // so a blended pixel gives '?'.
        const TColor c = bitmap.GetPixel(x + DigitCellWidth * i + DigitCellWidth / 2, y + DigitCellHeight / 2);
        char found = '?';
        for (int32_t g = 0; g < 14; ++g) {
            if (c == DigitGlyphColour(g)) found = Glyphs[g];
        }
        text += found;
    }
    return text;
}

}  // namespace kibbo::testing
