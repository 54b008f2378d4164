/*
 * Plays the story pictures around a stage from the content archive. ShowScene walks the pictures
 * and fades out at the end; ShowScenePage reveals one in the back buffer, then asks the archive
 * for text pages by number until one is missing, so the archive alone fixes how many pages a
 * picture has. Both wait for the player's clicks inside the call and return only when done.
 */
#include "shell/scenes.h"

#include <cstdio>
#include <cstdlib>
#include <memory>

#include "archive/qaf.h"
#include "effects/clear_effects.h"
#include "effects/reveal_effects.h"
#include "graphics/bitmap_x.h"
#include "graphics/fills.h"
#include "platform/application.h"
#include "rules/game_window.h"
#include "runtime/clock_waits.h"
#include "shell/shell_state.h"

namespace kibbo {

namespace {

constexpr int32_t SceneSong = 2;  // "Visual"
constexpr int32_t ScenePictureCount = 4;

}  // namespace

std::string ScenePictureName(int32_t stage, int32_t picture, bool after) {
    char name[48];
    std::snprintf(name, sizeof name, after ? "VisP%3.3d%d" : "Vis_%3.3d%d", int(stage), int(picture));
    return name;
}

std::string ScenePageName(int32_t stage, int32_t picture, int32_t page, bool after) {
    char name[64];
    // The stage is widened to 64 bits first, so that even the lowest int32_t has a magnitude.
    // Stage -3, picture 1, page 0 gives "Txt_0031_0".
    std::snprintf(name, sizeof name, after ? "TxtP%3.3lld%d_%d" : "Txt_%3.3lld%d_%d", std::llabs(int64_t(stage)),
                  int(picture), int(page));
    return name;
}

void ShowScene(IGameWindow& window, int32_t stage, int32_t bits, bool after) {
    window.PlaySong(SceneSong);
    // With after true and bits 0x30, tests of 16 and 32 show pictures 0 and 1; 64 is clear and
    // ends the set.
    const int32_t firstBit = after ? 16 : 1;
    for (int32_t i = 0; i < ScenePictureCount; ++i) {
        platform::Application::Instance().ProcessMessages();
        if ((bits & (firstBit << i)) == 0) break;
        ShowScenePage(window, ScenePictureName(stage, i, after), stage, i, after);
    }
    ClearWithEffect(window.Back(), 1, 7, 50, 0, &window.Window());
}

void ShowScenePage(IGameWindow& window, const std::string& name, int32_t stage, int32_t picture, bool after) {
    TBitmapX& back = window.Back();
    platform::Form* form = &window.Window();
    const TQAF* archive = Archive.get();

    window.SetWaitCursor(GameCursor::Busy, true);
    if (window.EffectOn()) {
        DrawEntryWithEffect(back, 0, 0, archive, name, RevealKind::CrossFade, 12, 60, form);
    } else {
        DrawEntryWithEffect(back, 0, 0, archive, name, RevealKind::Dither, 12, 10, form);
    }
    window.SetWaitCursor(GameCursor::Click, true);
    WaitForClick(false);

    // Taken before the first darkening. Without this copy a second page would halve the band
    // again, to a quarter, and lie over the first page's text.
    const std::unique_ptr<TBitmapX> saved = back.CopyOut(SceneTextBand);
    for (int32_t page = 0;; ++page) {
        const std::string pageName = ScenePageName(stage, picture, page, after);
        // Pages count from 0 without gaps: when page 1 is missing, a page 2 is not reached.
        if (!archive || !archive->HasEntry(pageName)) break;
        // Each page stands alone on the band as the picture left it.
        HalveBrightness(back, SceneTextBand, false, nullptr);
        DrawEntryWithEffect(back, 0, 0, archive, pageName, RevealKind::Add, 1, 0, form);
        WaitForClick(false);
        if (saved) back.DrawSurface(SceneTextBand.Left, SceneTextBand.Top, *saved, 0, nullptr);
        WaitRelease(true, false, true);
    }
    window.SetWaitCursor(GameCursor::Busy, false);
}

}  // namespace kibbo
