#include "shell/stage_select.h"

#include <algorithm>
#include <cstdio>
#include <memory>

#include "effects/canvas_effects.h"
#include "effects/effect_frame.h"
#include "effects/reveal_effects.h"
#include "graphics/bitmap_x.h"
#include "graphics/fills.h"
#include "graphics/fonts.h"
#include "menu/menu_screen.h"
#include "platform/form.h"
#include "rules/game_window.h"
#include "base/numbers.h"
#include "base/rect_math.h"
#include "shell/shell_state.h"

namespace kibbo {

namespace {

// Answers of the map menu.
constexpr int32_t AnswerPrevious = 0;
constexpr int32_t AnswerNext = 1;
constexpr int32_t AnswerFiveBack = 2;
constexpr int32_t AnswerFiveOn = 3;
constexpr int32_t AnswerChoose = 16;

constexpr int32_t ThumbWidth = MapThumbnailRect.Right - MapThumbnailRect.Left;
constexpr int32_t ThumbHeight = MapThumbnailRect.Bottom - MapThumbnailRect.Top;
// A page change slides in 18 frames of 10 columns each.
constexpr int32_t LastFrame = 17;
constexpr int32_t ColumnsPerFrame = 10;

// Frame times: short frames, then four slower ones as the slide comes to rest.
int32_t FrameTimeBackward(int32_t c) { return c > 3 ? 5 : 53 - 12 * c; }
int32_t FrameTimeForward(int32_t c) { return c < 14 ? 5 : 15 * c - 205; }

// The columns [from, to) of picture to (x, y) of the canvas, a plain copy seen at once.
void CopyColumns(raster::Canvas& canvas, int32_t x, int32_t y, const TBitmapX& picture, int32_t from, int32_t to) {
    DrawRectOnCanvasWithEffect(RevealKind::Copy, canvas, x, y, TRect{from, 0, to, ThumbHeight}, picture, 0, 0, nullptr);
}

// The slide of a page change, straight on the window; (tx, ty) is the thumbnail area's origin.
void AnimatePageChange(int32_t answer, raster::Canvas& canvas, int32_t tx, int32_t ty, const TBitmapX& old,
                       const TBitmapX& fresh) {
    const bool backward = answer == AnswerPrevious || answer == AnswerFiveBack;
    for (int32_t step = 0; step <= LastFrame; ++step) {
        const int32_t c = backward ? LastFrame - step : step;
        effects::FrameDeadline frame(backward ? FrameTimeBackward(c) : FrameTimeForward(c));
        const int32_t cols = ColumnsPerFrame * c;
        switch (answer) {
            case AnswerPrevious:  // the new one pushes the old one to the right
                if (c > 0) CopyColumns(canvas, tx + ThumbWidth - cols, ty, old, 0, cols);
                CopyColumns(canvas, tx, ty, fresh, cols, ThumbWidth);
                break;
            case AnswerNext:  // pushes it to the left
                if (c < LastFrame) CopyColumns(canvas, tx, ty, old, cols + ColumnsPerFrame, ThumbWidth);
                CopyColumns(canvas, tx + ThumbWidth - ColumnsPerFrame - cols, ty, fresh, 0, cols + ColumnsPerFrame);
                break;
            case AnswerFiveBack:  // covers it from the left
                CopyColumns(canvas, tx, ty, fresh, cols, ThumbWidth);
                break;
            default:  // five on: covers it from the right
                CopyColumns(canvas, tx + ThumbWidth - ColumnsPerFrame - cols, ty, fresh, 0, cols + ColumnsPerFrame);
                break;
        }
        frame.Wait(true);
    }
}

}  // namespace

std::string MapThumbnailName(int32_t stage) {
    char name[32];
    std::snprintf(name, sizeof name, "MMAP%3.3d", int(stage));
    return name;
}

int32_t ChooseStage(IGameWindow& window, int32_t x, int32_t y, int32_t stageCount, int32_t& lastMapStage) {
    TBitmapX& back = window.Back();
    platform::Form& form = window.Window();
    const TQAF* archive = Archive.get();
    const TRect thumbArea = ShiftRect(MapThumbnailRect, x, y);
    const TRect numberArea = ShiftRect(MapNumberRect, x, y);

    int32_t shown = lastMapStage;
    const TBitmapX font(archive, "Numeric3");
    const std::unique_ptr<TBitmapX> saved =
        back.CopyOut(Bounds(x, y, MapPanelWidth + MapShadowOffset, MapPanelHeight + MapShadowOffset));
    auto drawNumber = [&](int32_t stage) {
        DrawFontNumber(back, font, numberArea.Left, numberArea.Top, 3, std::min(stage, 999), false, false,
                       DrawMode::Copy, false, 0, 0, 14);
    };

    DrawShadow(back, Bounds(x, y, MapPanelWidth, MapPanelHeight), MapShadowOffset, 50, nullptr);
    DrawEntryWithEffect(back, x, y, archive, "STAGER", RevealKind::Copy, 0, 0, nullptr);
    DrawEntryWithEffect(back, thumbArea.Left, thumbArea.Top, archive, MapThumbnailName(shown), RevealKind::Copy, 0, 0,
                        nullptr);
    drawNumber(shown);
    // The number on the panel is the one just drawn. (Taking it as 0 here, as the panel once
    // did, left the opening number standing when the first page change landed on stage 0.)
    int32_t numberDrawn = shown;

    TDBMenu menu = MapMenuRecord();
    menu.MenuArchive = archive;
    int32_t startItem = 0;
    int32_t result = -1;
    for (;;) {
        menu.ItemEnabled[0] = menu.ItemEnabled[2] = shown != 0;
        menu.ItemEnabled[1] = menu.ItemEnabled[3] = shown != stageCount;
        const int32_t answer = RunMenuScreen(back, x, y, menu, &form, startItem);
        if (answer == AnswerChoose) {
            result = shown;
            break;
        }
        if (answer < AnswerPrevious || answer > AnswerFiveOn) break;

        const int32_t before = shown;
        switch (answer) {
            case AnswerPrevious:
                if (shown >= 1) shown -= 1;
                break;
            case AnswerNext:
                if (shown < stageCount) shown += 1;
                break;
            case AnswerFiveBack:
                if (shown >= 1) StepWithin(shown, -5, 0, stageCount, false);
                break;
            default:
                if (shown < stageCount) StepWithin(shown, 5, 0, stageCount, false);
                break;
        }
        if (shown != before) {
            startItem = answer;
            const TBitmapX fresh(archive, MapThumbnailName(shown));
            if (window.EffectOn()) {
                const std::unique_ptr<TBitmapX> old = back.CopyOut(thumbArea);
                if (old) AnimatePageChange(answer, form.Canvas(), thumbArea.Left, thumbArea.Top, *old, fresh);
            }
            back.DrawSurface(thumbArea.Left, thumbArea.Top, fresh, DrawMode::Copy, nullptr);
        }
        if (shown != numberDrawn) {
            FillColor(back, numberArea, 0, nullptr);
            drawNumber(shown);
            numberDrawn = shown;
            form.Repaint();
        }
    }

    if (saved) back.DrawSurface(x, y, *saved, DrawMode::Copy, &form);
    if (result != -1) lastMapStage = result;
    return result;
}

}  // namespace kibbo
