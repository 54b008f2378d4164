#pragma once
// The game's own board drawing for the studio: a rules object that only draws (the archive's
// piece sheets, no save data), with the 640x480 back buffer it draws the game's view into. It
// stands in for the game window the rules ask for; nothing else of a window is needed to draw.
#include <cstdint>
#include <memory>

#include "archive/qaf.h"
#include "graphics/bitmap_x.h"
#include "platform/form.h"
#include "rules/game_window.h"
#include "rules/stage.h"

namespace kibbo::studio {

class BoardPainter final : public IGameWindow {
public:
    explicit BoardPainter(const TQAF* archive);
    ~BoardPainter() override;

    // Draws pieces, the standing player and the game's view with the archive's sheets.
    const TStage& Drawer() const { return *StoredDrawer; }
    // The game's view of a board at a centring: the inner cells as the game draws them, the panel
    // with the steps and the stage score.
    const TBitmapX& DrawGameView(const BoardState& state, int32_t scrollX);
    const TBitmapX& GameView() const { return *GameBack; }

    // --- IGameWindow: only what board drawing asks for ---
    GameModeKind GetGameMode() const override { return GameModeKind::Busy; }
    void SetGameMode(GameModeKind) override {}
    void SetWaitCursor(int32_t, bool) override {}
    bool PopupEnabled() const override { return false; }
    void SetPopupEnabled(bool) override {}
    void SetMenuItemEnabled(GameMenuItem, bool) override {}
    bool EffectOn() const override { return false; }
    void SetEffectOn(bool) override {}
    void StartAnimTimer() override {}
    void StopAnimTimer() override {}
    void PostPlayLoop(int32_t, int32_t) override {}
    void GoTitle() override {}
    void RunIdleHandlerOnce() override {}
    void EndGame() override {}
    [[noreturn]] void HaltProgram() override;
    void ShowScene(int32_t, uint8_t, bool) override {}
    void PlaySong(int32_t) override {}
    void StopSong() override {}
    TBitmapX& Back() override { return *GameBack; }
    platform::Form& Window() override { return StoredForm; }

private:
    std::unique_ptr<TBitmapX> GameBack;
    platform::Form StoredForm{640, 480};  // never shown: what the rules would show goes nowhere
    std::unique_ptr<TStage> StoredDrawer;
};

}  // namespace kibbo::studio
