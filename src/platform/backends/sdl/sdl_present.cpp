#include "platform/backends/sdl/sdl_present.h"

#include <algorithm>
#include <chrono>
#include <cstring>
#include <vector>

namespace kibbo::platform::sdl {

namespace {

constexpr uint8_t FrameGrey = 64;
// Frames of each kind timed per path when choosing.
constexpr int TimedFrames = 4;

// The surface's layout when it is a 32-bit format with byte-aligned channels.
std::optional<raster::Pixel32Layout> LayoutOf(const SDL_PixelFormat* format) {
    if (!format || format->BytesPerPixel != 4) return std::nullopt;
    auto byteOf = [](uint32_t mask) -> int {
        for (int b = 0; b < 4; ++b) {
            if (mask == (0xFFu << (8 * b))) return b;
        }
        return -1;
    };
    const int r = byteOf(format->Rmask);
    const int g = byteOf(format->Gmask);
    const int b = byteOf(format->Bmask);
    if (r < 0 || g < 0 || b < 0) return std::nullopt;
    // Little-endian memory order of the 32-bit value.
    if (SDL_BYTEORDER != SDL_LIL_ENDIAN) return std::nullopt;
    return raster::Pixel32Layout{uint8_t(r), uint8_t(g), uint8_t(b)};
}

double MsSince(std::chrono::steady_clock::time_point start) {
    return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
}

}  // namespace

std::optional<PresentPath> PresentPathSetting(const char* value) {
    if (!value) return std::nullopt;
    const std::string_view v(value);
    if (v == "renderer") return PresentPath::Renderer;
    if (v == "surface") return PresentPath::Surface;
    return std::nullopt;
}

std::string_view PresentPathName(PresentPath path) { return path == PresentPath::Surface ? "surface" : "renderer"; }

SdlPresenter::~SdlPresenter() { Close(); }

bool SdlPresenter::Open(SDL_Window* window, int32_t clientWidth, int32_t clientHeight,
                        std::optional<PresentPath> forced) {
    Close();
    window_ = window;
    client_ = raster::Bitmap(clientWidth, clientHeight);
    // The window surface must be the window system's own image, not one that SDL keeps in a
    // texture of its renderer.
    SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");
    if (forced == PresentPath::Surface) {
        if (OpenSurface()) return true;
        return OpenRenderer();
    }
    if (!OpenRenderer()) {
        if (forced) return false;
        return OpenSurface();
    }
    if (forced) return true;
    const double rendererMs = TimePresents(TimedFrames);
    CloseRenderer();
    if (OpenSurface()) {
        const double surfaceMs = TimePresents(TimedFrames);
        if (surfaceMs <= rendererMs) return true;
    }
    surface_ = nullptr;
    return OpenRenderer();
}

void SdlPresenter::Close() {
    CloseRenderer();
    surface_ = nullptr;
    window_ = nullptr;
}

bool SdlPresenter::OpenRenderer() {
    renderer_ = SDL_CreateRenderer(window_, -1, 0);
    if (!renderer_) renderer_ = SDL_CreateRenderer(window_, -1, SDL_RENDERER_SOFTWARE);
    if (!renderer_) return false;
    texture_ = SDL_CreateTexture(renderer_, SDL_PIXELFORMAT_BGR24, SDL_TEXTUREACCESS_STREAMING, client_.Width(),
                                 client_.Height());
    if (!texture_) {
        CloseRenderer();
        return false;
    }
    SDL_SetTextureScaleMode(texture_, SDL_ScaleModeNearest);
    path_ = PresentPath::Renderer;
    const TRect whole{0, 0, client_.Width(), client_.Height()};
    Present(client_, std::span<const TRect>(&whole, 1));
    return true;
}

void SdlPresenter::CloseRenderer() {
    if (texture_) SDL_DestroyTexture(texture_);
    texture_ = nullptr;
    if (renderer_) SDL_DestroyRenderer(renderer_);
    renderer_ = nullptr;
}

bool SdlPresenter::RefreshSurface() {
    surface_ = SDL_GetWindowSurface(window_);
    if (!surface_) return false;
    const auto layout = LayoutOf(surface_->format);
    if (!layout) {
        surface_ = nullptr;
        return false;
    }
    layout_ = *layout;
    return true;
}

bool SdlPresenter::OpenSurface() {
    if (!RefreshSurface()) return false;
    path_ = PresentPath::Surface;
    Redraw();
    return true;
}

double SdlPresenter::TimePresents(int frames) {
    // A black picture, as the game's first one is: whole, then a board cell changing.
    raster::Bitmap picture(client_.Width(), client_.Height());
    const TRect whole{0, 0, picture.Width(), picture.Height()};
    const TRect cell = Bounds(0, 0, std::min(36, picture.Width()), std::min(48, picture.Height()));
    const auto start = std::chrono::steady_clock::now();
    for (int i = 0; i < frames; ++i) {
        Present(picture, std::span<const TRect>(&whole, 1));
        std::memset(picture.Row(0), i & 1 ? 0 : 1, 3);
        Present(picture, std::span<const TRect>(&cell, 1));
    }
    return MsSince(start);
}

void SdlPresenter::Place(int32_t clientX, int32_t clientY, int32_t scale, bool framed) {
    framed_ = framed;
    clientX_ = clientX;
    clientY_ = clientY;
    scale_ = std::max<int32_t>(scale, 1);
}

void SdlPresenter::Present(const raster::Bitmap& client, std::span<const TRect> changed) {
    if (!window_ || client.Empty()) return;
    if (client.Width() != client_.Width() || client.Height() != client_.Height()) {
        client_ = client;
        Redraw();
        return;
    }
    for (const TRect& r : changed) {
        if (&client == &client_) break;
        const int32_t left = std::max(r.Left, 0);
        const int32_t right = std::min(r.Right, client.Width());
        for (int32_t y = std::max(r.Top, 0); y < std::min(r.Bottom, client.Height()) && right > left; ++y) {
            std::memcpy(client_.Row(y) + 3 * size_t(left), client.Row(y) + 3 * size_t(left), 3 * size_t(right - left));
        }
    }
    if (path_ == PresentPath::Surface) {
        SurfaceRects(changed);
        return;
    }
    if (!renderer_ || !texture_) return;
    for (const TRect& r : changed) {
        const SDL_Rect area{r.Left, r.Top, r.Right - r.Left, r.Bottom - r.Top};
        if (area.w <= 0 || area.h <= 0) continue;
        void* pixels = nullptr;
        int pitch = 0;
        if (SDL_LockTexture(texture_, &area, &pixels, &pitch) != 0) continue;
        auto* out = static_cast<uint8_t*>(pixels);
        for (int32_t y = 0; y < area.h; ++y) {
            std::memcpy(out + size_t(y) * size_t(pitch), client_.Row(area.y + y) + 3 * size_t(area.x), 3 * size_t(area.w));
        }
        SDL_UnlockTexture(texture_);
    }
    RenderWhole();
}

void SdlPresenter::RenderWhole() {
    SDL_Renderer* r = renderer_;
    const SDL_Rect client{clientX_, clientY_, client_.Width() * scale_, client_.Height() * scale_};
    const SDL_Rect frame{client.x - scale_, client.y - scale_, client.w + 2 * scale_, client.h + 2 * scale_};
    SDL_SetRenderDrawColor(r, 0, 0, 0, 255);
    SDL_RenderClear(r);
    if (framed_) {
        SDL_SetRenderDrawColor(r, FrameGrey, FrameGrey, FrameGrey, 255);
        SDL_RenderFillRect(r, &frame);
    }
    SDL_RenderCopy(r, texture_, nullptr, &client);
    SDL_RenderPresent(r);
}

void SdlPresenter::SurfaceRects(std::span<const TRect> changed) {
    if (!surface_) return;
    if (SDL_MUSTLOCK(surface_) && SDL_LockSurface(surface_) != 0) return;
    std::vector<SDL_Rect> sent;
    sent.reserve(changed.size());
    // The client's place in the surface, clipped: the scaler writes whole scaled rows.
    const int32_t fitW = std::min(client_.Width(), (surface_->w - clientX_) / scale_);
    const int32_t fitH = std::min(client_.Height(), (surface_->h - clientY_) / scale_);
    if (clientX_ >= 0 && clientY_ >= 0 && fitW > 0 && fitH > 0) {
        auto* origin = static_cast<uint8_t*>(surface_->pixels) + size_t(clientY_) * size_t(surface_->pitch) +
                       size_t(clientX_) * 4;
        for (const TRect& r : changed) {
            const TRect part{std::max(r.Left, 0), std::max(r.Top, 0), std::min(r.Right, fitW), std::min(r.Bottom, fitH)};
            if (part.Left >= part.Right || part.Top >= part.Bottom) continue;
            raster::ScaleToPixels32(client_, part, scale_, origin, size_t(surface_->pitch), layout_);
            sent.push_back(SDL_Rect{clientX_ + part.Left * scale_, clientY_ + part.Top * scale_,
                                    (part.Right - part.Left) * scale_, (part.Bottom - part.Top) * scale_});
        }
    }
    if (SDL_MUSTLOCK(surface_)) SDL_UnlockSurface(surface_);
    if (!sent.empty()) SDL_UpdateWindowSurfaceRects(window_, sent.data(), int(sent.size()));
}

void SdlPresenter::Redraw() {
    if (!window_) return;
    if (path_ == PresentPath::Renderer) {
        if (renderer_ && texture_) RenderWhole();
        return;
    }
    // The surface is remade when the window's size changed.
    if (!RefreshSurface()) return;
    const uint32_t black = SDL_MapRGB(surface_->format, 0, 0, 0);
    const uint32_t grey = SDL_MapRGB(surface_->format, FrameGrey, FrameGrey, FrameGrey);
    SDL_FillRect(surface_, nullptr, black);
    const SDL_Rect frame{clientX_ - scale_, clientY_ - scale_, (client_.Width() + 2) * scale_,
                         (client_.Height() + 2) * scale_};
    if (framed_) SDL_FillRect(surface_, &frame, grey);
    const TRect whole{0, 0, client_.Width(), client_.Height()};
    SurfaceRects(std::span<const TRect>(&whole, 1));
    SDL_UpdateWindowSurface(window_);
}

}  // namespace kibbo::platform::sdl
