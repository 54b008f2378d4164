/*
 * Keeps a copy of the last client picture and shows it either through a streaming texture or by
 * scaling straight into the window surface. Open settles on one path, Present then copies the
 * changed rectangles into the kept picture and hands them to that path, and Redraw repaints the
 * window from what is already held. Place only records position and scale, which take effect at a
 * later draw. StoredPath says which SDL handles are in use, so it is set before the first draw on
 * a newly opened path.
 */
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
            // For a red mask of 0x00FF0000 this matches at b = 2, so red is the third byte in
            // memory on a little-endian machine.
            if (mask == (0xFFu << (8 * b))) return b;
        }
        return -1;
    };
    const int r = byteOf(format->Rmask);
    const int g = byteOf(format->Gmask);
    const int b = byteOf(format->Bmask);
    // A channel that is not exactly one whole byte has no index, so a format with 10 bits per
    // channel is refused although its pixels are four bytes wide.
    if (r < 0 || g < 0 || b < 0) return std::nullopt;
    // Little-endian memory order of the 32-bit value.
    if (SDL_BYTEORDER != SDL_LIL_ENDIAN) return std::nullopt;
    return raster::Pixel32Layout{uint8_t(r), uint8_t(g), uint8_t(b)};
}

double MsSince(std::chrono::steady_clock::time_point start) {
    return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
}

}  // namespace

// An unset variable and an unknown word both give nothing, which Open takes as a request to time
// the two paths. The match is exact, including case.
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
    StoredWindow = window;
    Client = raster::Bitmap(clientWidth, clientHeight);
    // The window surface must be the window system's own image, not one that SDL keeps in a
    // texture of its renderer.
    SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");
    if (forced == PresentPath::Surface) {
        // A forced surface is a preference: if the window's format does not suit, the renderer is
        // used instead. A forced renderer has no such fallback.
        if (OpenSurface()) return true;
        return OpenRenderer();
    }
    if (!OpenRenderer()) {
        if (forced) return false;
        return OpenSurface();
    }
    if (forced) return true;
    const double rendererMs = TimePresents(TimedFrames);
    // SDL does not allow a renderer and the window surface on the same window together, so the
    // renderer goes before the surface is fetched.
    CloseRenderer();
    if (OpenSurface()) {
        const double surfaceMs = TimePresents(TimedFrames);
        // A tie goes to the surface, which is already open at this point.
        if (surfaceMs <= rendererMs) return true;
    }
    // Reached when the surface failed or was slower, for example 9 ms against 6 ms. The renderer
    // timed earlier is gone, so a new one has to be created.
    StoredSurface = nullptr;
    return OpenRenderer();
}

void SdlPresenter::Close() {
    CloseRenderer();
    StoredSurface = nullptr;
    StoredWindow = nullptr;
}

bool SdlPresenter::OpenRenderer() {
    StoredRenderer = SDL_CreateRenderer(StoredWindow, -1, 0);
    // The first call lets SDL pick any driver; software rendering is the explicit second try.
    if (!StoredRenderer) StoredRenderer = SDL_CreateRenderer(StoredWindow, -1, SDL_RENDERER_SOFTWARE);
    if (!StoredRenderer) return false;
    // Three bytes per pixel, blue first, the same as the bitmap's rows, so Present can upload with
    // memcpy and no conversion.
    Texture = SDL_CreateTexture(StoredRenderer, SDL_PIXELFORMAT_BGR24, SDL_TEXTUREACCESS_STREAMING, Client.Width(),
                                Client.Height());
    if (!Texture) {
        CloseRenderer();
        return false;
    }
    SDL_SetTextureScaleMode(Texture, SDL_ScaleModeNearest);
    StoredPath = PresentPath::Renderer;
    const TRect whole{0, 0, Client.Width(), Client.Height()};
    // Fills the new texture from the kept picture, since a streaming texture starts with undefined
    // contents.
    Present(Client, std::span<const TRect>(&whole, 1));
    return true;
}

void SdlPresenter::CloseRenderer() {
    // The texture goes first because destroying a renderer also frees its textures. Nulling both
    // handles makes a repeated call harmless.
    if (Texture) SDL_DestroyTexture(Texture);
    Texture = nullptr;
    if (StoredRenderer) SDL_DestroyRenderer(StoredRenderer);
    StoredRenderer = nullptr;
}

// Fetches the surface pointer again, as SDL invalidates it when the window is resized. On failure
// StoredSurface is null, which makes SurfaceRects do nothing.
bool SdlPresenter::RefreshSurface() {
    StoredSurface = SDL_GetWindowSurface(StoredWindow);
    if (!StoredSurface) return false;
    const auto layout = LayoutOf(StoredSurface->format);
    if (!layout) {
        StoredSurface = nullptr;
        return false;
    }
    StoredLayout = *layout;
    return true;
}

bool SdlPresenter::OpenSurface() {
    if (!RefreshSurface()) return false;
    // Set before Redraw, which chooses its branch by this value.
    StoredPath = PresentPath::Surface;
    Redraw();
    return true;
}

// Runs through Present itself, so copying, converting and sending are all in the measured time.
// The result is the total for 2 * frames presents, not an average.
double SdlPresenter::TimePresents(int frames) {
    // A black picture, as the game's first one is: whole, then a board cell changing.
    raster::Bitmap picture(Client.Width(), Client.Height());
    const TRect whole{0, 0, picture.Width(), picture.Height()};
    const TRect cell = Bounds(0, 0, std::min(36, picture.Width()), std::min(48, picture.Height()));
    const auto start = std::chrono::steady_clock::now();
    for (int i = 0; i < frames; ++i) {
        Present(picture, std::span<const TRect>(&whole, 1));
        // Changes one pixel of the cell each round. Odd rounds write 0, so after four frames (1,
        // 0, 1, 0) the kept picture is black again.
        std::memset(picture.Row(0), i & 1 ? 0 : 1, 3);
        Present(picture, std::span<const TRect>(&cell, 1));
    }
    return MsSince(start);
}

void SdlPresenter::Place(int32_t clientX, int32_t clientY, int32_t scale, bool framed) {
    Framed = framed;
    ClientX = clientX;
    ClientY = clientY;
    // SurfaceRects divides by the scale, so it must be at least 1.
    StoredScale = std::max<int32_t>(scale, 1);
}

void SdlPresenter::Present(const raster::Bitmap& client, std::span<const TRect> changed) {
    if (!StoredWindow || client.Empty()) return;
    if (client.Width() != Client.Width() || client.Height() != Client.Height()) {
        Client = client;
        Redraw();
        return;
    }
    for (const TRect& r : changed) {
        // OpenRenderer passes the kept picture itself; copying it onto itself would be pointless,
        // and memcpy forbids overlapping ranges.
        if (&client == &Client) break;
        const int32_t left = std::max(r.Left, 0);
        const int32_t right = std::min(r.Right, client.Width());
        for (int32_t y = std::max(r.Top, 0); y < std::min(r.Bottom, client.Height()) && right > left; ++y) {
            std::memcpy(Client.Row(y) + 3 * size_t(left), client.Row(y) + 3 * size_t(left), 3 * size_t(right - left));
        }
    }
    if (StoredPath == PresentPath::Surface) {
        SurfaceRects(changed);
        return;
    }
    if (!StoredRenderer || !Texture) return;
    for (const TRect& r : changed) {
        const SDL_Rect area{r.Left, r.Top, r.Right - r.Left, r.Bottom - r.Top};
        if (area.w <= 0 || area.h <= 0) continue;
        void* pixels = nullptr;
        int pitch = 0;
        if (SDL_LockTexture(Texture, &area, &pixels, &pitch) != 0) continue;
        auto* out = static_cast<uint8_t*>(pixels);
        for (int32_t y = 0; y < area.h; ++y) {
            // The locked pointer addresses the area's own top-left, so output rows count from 0
            // while input rows start at area.y. The pitch may exceed the row's bytes, hence one
            // copy per row.
            std::memcpy(out + size_t(y) * size_t(pitch), Client.Row(area.y + y) + 3 * size_t(area.x),
                        3 * size_t(area.w));
        }
        SDL_UnlockTexture(Texture);
    }
    RenderWhole();
}

// The back buffer is undefined after a present, so everything is drawn again each time. The frame
// is a filled rectangle that the picture then covers, leaving a border one scaled pixel wide: a
// 640x480 client at (10, 10) with scale 2 gets a 1284x964 frame at (8, 8).
void SdlPresenter::RenderWhole() {
    SDL_Renderer* r = StoredRenderer;
    const SDL_Rect client{ClientX, ClientY, Client.Width() * StoredScale, Client.Height() * StoredScale};
    const SDL_Rect frame{client.x - StoredScale, client.y - StoredScale, client.w + 2 * StoredScale,
                         client.h + 2 * StoredScale};
    SDL_SetRenderDrawColor(r, 0, 0, 0, 255);
    SDL_RenderClear(r);
    if (Framed) {
        SDL_SetRenderDrawColor(r, FrameGrey, FrameGrey, FrameGrey, 255);
        SDL_RenderFillRect(r, &frame);
    }
    SDL_RenderCopy(r, Texture, nullptr, &client);
    SDL_RenderPresent(r);
}

// Converts and scales the given client rectangles into the surface, then sends just those to the
// screen. Callers pass client pixels; clipping happens here.
void SdlPresenter::SurfaceRects(std::span<const TRect> changed) {
    if (!StoredSurface) return;
    if (SDL_MUSTLOCK(StoredSurface) && SDL_LockSurface(StoredSurface) != 0) return;
    std::vector<SDL_Rect> sent;
    sent.reserve(changed.size());
    // The client's place in the surface, clipped: the scaler writes whole scaled rows.
    const int32_t fitW = std::min(Client.Width(), (StoredSurface->w - ClientX) / StoredScale);
    // Division rounds down so that only whole scaled pixels count: a surface 1000 high with
    // ClientY 9 and scale 3 has room for 330 client rows, and one window row stays unused.
    const int32_t fitH = std::min(Client.Height(), (StoredSurface->h - ClientY) / StoredScale);
    if (ClientX >= 0 && ClientY >= 0 && fitW > 0 && fitH > 0) {
        auto* origin = static_cast<uint8_t*>(StoredSurface->pixels) + size_t(ClientY) * size_t(StoredSurface->pitch) +
                       size_t(ClientX) * 4;
        for (const TRect& r : changed) {
            const TRect part{std::max(r.Left, 0), std::max(r.Top, 0), std::min(r.Right, fitW),
                             std::min(r.Bottom, fitH)};
            if (part.Left >= part.Right || part.Top >= part.Bottom) continue;
            raster::ScaleToPixels32(Client, part, StoredScale, origin, size_t(StoredSurface->pitch), StoredLayout);
            // SDL wants window pixels here. With the client at (10, 10) and scale 2, the part from
            // (36, 48) to (72, 96) becomes x 82, y 106, 72 wide and 96 high.
            sent.push_back(SDL_Rect{ClientX + part.Left * StoredScale, ClientY + part.Top * StoredScale,
                                    (part.Right - part.Left) * StoredScale, (part.Bottom - part.Top) * StoredScale});
        }
    }
    // The surface must be unlocked before SDL sends it to the screen.
    if (SDL_MUSTLOCK(StoredSurface)) SDL_UnlockSurface(StoredSurface);
    if (!sent.empty()) SDL_UpdateWindowSurfaceRects(StoredWindow, sent.data(), int(sent.size()));
}

void SdlPresenter::Redraw() {
    if (!StoredWindow) return;
    if (StoredPath == PresentPath::Renderer) {
        if (StoredRenderer && Texture) RenderWhole();
        return;
    }
    // The surface is remade when the window's size changed.
    if (!RefreshSurface()) return;
    const uint32_t black = SDL_MapRGB(StoredSurface->format, 0, 0, 0);
    const uint32_t grey = SDL_MapRGB(StoredSurface->format, FrameGrey, FrameGrey, FrameGrey);
    // Painted back to front: black everywhere, then the frame, then the picture over the frame's
    // middle.
    SDL_FillRect(StoredSurface, nullptr, black);
    const SDL_Rect frame{ClientX - StoredScale, ClientY - StoredScale, (Client.Width() + 2) * StoredScale,
                         (Client.Height() + 2) * StoredScale};
    if (Framed) SDL_FillRect(StoredSurface, &frame, grey);
    const TRect whole{0, 0, Client.Width(), Client.Height()};
    SurfaceRects(std::span<const TRect>(&whole, 1));
    // SurfaceRects sent only the client's rectangle; the black and the frame around it reach the
    // screen with this call.
    SDL_UpdateWindowSurface(StoredWindow);
}

}  // namespace kibbo::platform::sdl
