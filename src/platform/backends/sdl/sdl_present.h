#pragma once
// Showing the game's client picture in the SDL window, by one of two paths:
// - renderer: a streaming texture (only the changed rectangles uploaded) drawn scaled by SDL's
//   renderer, which always presents the whole window;
// - surface: the window's own surface, into which our integer scaler writes the changed
//   rectangles converted to the window's format, sent to the screen as those rectangles alone.
// With software OpenGL (virtual machines, laptops without a driver) a whole-window present of the
// renderer costs many milliseconds, the surface path a fraction for one changed cell; elsewhere
// the renderer may win. The path is chosen at start by timing both for a few frames, or forced
// with KIBBO_PRESENT=renderer|surface.
#include <SDL.h>

#include <cstdint>
#include <optional>
#include <span>
#include <string_view>

#include "base/types.h"
#include "platform/raster/bitmap.h"
#include "platform/raster/scale_blit.h"

namespace kibbo::platform::sdl {

enum class PresentPath { Renderer, Surface };

// KIBBO_PRESENT's value: "renderer", "surface", or nothing (measure).
std::optional<PresentPath> PresentPathSetting(const char* value);
std::string_view PresentPathName(PresentPath path);

class SdlPresenter {
public:
    SdlPresenter() = default;
    ~SdlPresenter();
    SdlPresenter(const SdlPresenter&) = delete;
    SdlPresenter& operator=(const SdlPresenter&) = delete;

    // Opens a path on the shown window: the forced one, or the faster of the two as timed now.
    // False when neither works (SDL_GetError says why).
    bool Open(SDL_Window* window, int32_t clientWidth, int32_t clientHeight, std::optional<PresentPath> forced);
    void Close();
    bool Ready() const { return StoredWindow != nullptr; }
    PresentPath Path() const { return StoredPath; }

    // The client area's top-left in window pixels (the frame lies one scaled pixel outside it;
    // unframed, over the whole desktop, black surrounds the picture).
    void Place(int32_t clientX, int32_t clientY, int32_t scale, bool framed = true);
    // The whole window again: black, the grey frame, the client picture (after an expose, a
    // move of the client or a new scale).
    void Redraw();
    // The client picture with the rectangles that changed since the last present.
    void Present(const raster::Bitmap& client, std::span<const TRect> changed);

private:
    bool OpenRenderer();
    bool OpenSurface();
    void CloseRenderer();
    // Milliseconds of `frames` whole presents and `frames` one-cell presents on the open path.
    double TimePresents(int frames);
    void RenderWhole();
    void SurfaceRects(std::span<const TRect> changed);
    bool RefreshSurface();

    SDL_Window* StoredWindow = nullptr;
    PresentPath StoredPath = PresentPath::Renderer;
    int32_t ClientX = 1;
    int32_t ClientY = 1;
    int32_t StoredScale = 1;
    bool Framed = true;
    raster::Bitmap Client;  // what is shown, for redraws
    SDL_Renderer* StoredRenderer = nullptr;
    SDL_Texture* Texture = nullptr;
    SDL_Surface* StoredSurface = nullptr;  // owned by the window
    raster::Pixel32Layout StoredLayout;
};

}  // namespace kibbo::platform::sdl
