/*
 * Lays out and paints a message box with a single OK button into a bitmap, and returns it with the
 * button's rectangle. The text is split into lines and measured first, because the bitmap's size
 * depends on the widest line and the line count. Painting then goes from the background up to the
 * lettering, with later steps covering earlier ones. No window is opened and no input is read
 * here.
 */
#include "platform/backends/sdl/sdl_message_box.h"

#include <algorithm>

#include "platform/raster/canvas.h"

namespace kibbo::platform::sdl {
namespace {

constexpr TColor Face = RGBColor(240, 240, 240);
constexpr TColor Title = RGBColor(0, 0, 128);
constexpr TColor Border = RGBColor(64, 64, 64);
constexpr TColor ButtonFace = RGBColor(225, 225, 225);
constexpr TColor ButtonFrame = RGBColor(112, 112, 112);
constexpr TColor Ink = RGBColor(0, 0, 0);
constexpr TColor TitleInk = RGBColor(255, 255, 255);

constexpr int32_t Margin = 16;
constexpr int32_t TitleMargin = 6;
constexpr int32_t LineGap = 3;
constexpr int32_t ButtonWidth = 80;
constexpr int32_t ButtonHeight = 24;
constexpr int32_t MinWidth = 200;
constexpr int32_t MaxWidth = 1200;

}  // namespace

std::vector<std::string> SplitLines(std::string_view text) {
    // Starting with one line means empty text still yields one empty line, and a break at the very
    // end adds an empty last line.
    std::vector<std::string> lines(1);
    for (size_t i = 0; i < text.size(); ++i) {
        const char c = text[i];
        if (c == '\r' || c == '\n') {
            // Skips the second half of a CR LF pair, so "a\r\nb" gives two lines, not three.
            if (c == '\r' && i + 1 < text.size() && text[i + 1] == '\n') ++i;
            lines.emplace_back();
        } else {
            lines.back() += c;
        }
    }
    return lines;
}

MessageBoxPicture DrawMessageBox(std::string_view caption, std::string_view text) {
    const std::vector<std::string> lines = SplitLines(text);
    // Measuring needs a canvas; a one-pixel bitmap lends it.
    raster::Bitmap scratch(1, 1);
    raster::Canvas& measure = scratch.GetCanvas();
    const int32_t textHeight = std::max<int32_t>(measure.TextHeight(), 12);
    // The caption has the narrower title margin, but the width below adds the wide one for
    // everything. The difference is taken off here: a caption of 200 gives 180, and then a width
    // of 212.
    int32_t widest = measure.TextWidth(caption) + 2 * TitleMargin - 2 * Margin;
    for (const std::string& line : lines) widest = std::max(widest, measure.TextWidth(line));

    const int32_t titleHeight = textHeight + 2 * TitleMargin;
    const int32_t width = std::clamp(widest + 2 * Margin, MinWidth, MaxWidth);
    const int32_t textTop = titleHeight + Margin;
    const int32_t lineStep = textHeight + LineGap;
    // Every line step includes a gap, so the one after the last line is taken back. With a text
    // height of 12 and one line, the text starts at 40, the button at 40 + 15 + 16 - 3 = 68, and
    // the box is 108 high.
    const int32_t buttonTop = textTop + int32_t(lines.size()) * lineStep + Margin - LineGap;
    const int32_t height = buttonTop + ButtonHeight + Margin;

    MessageBoxPicture box{raster::Bitmap(width, height),
                          Bounds((width - ButtonWidth) / 2, buttonTop, ButtonWidth, ButtonHeight)};
    raster::Canvas& canvas = box.Picture.GetCanvas();
    canvas.GetBrush().Style = raster::BrushStyle::Solid;
    canvas.GetBrush().Color = Face;
    canvas.FillRect(Bounds(0, 0, width, height));
    canvas.GetBrush().Color = Title;
    canvas.FillRect(Bounds(0, 0, width, titleHeight));
    canvas.GetBrush().Color = ButtonFace;
    canvas.FillRect(box.Button);
    canvas.GetBrush().Color = ButtonFrame;
    canvas.FrameRect(box.Button);
    canvas.GetBrush().Color = Border;
    // Drawn after the title bar, which reaches the edges and would otherwise cover the frame.
    canvas.FrameRect(Bounds(0, 0, width, height));

    canvas.GetBrush().Style = raster::BrushStyle::Clear;
    canvas.FontColor = TitleInk;
    canvas.TextOut(TitleMargin, TitleMargin, caption);
    canvas.FontColor = Ink;
    for (size_t i = 0; i < lines.size(); ++i) {
        canvas.TextOut(Margin, textTop + int32_t(i) * lineStep, lines[i]);
    }
    const std::string_view ok = "OK";
    // Half of the space left over goes before the label in each direction, which centres it in the
    // button.
    canvas.TextOut(box.Button.Left + (ButtonWidth - canvas.TextWidth(ok)) / 2,
                   box.Button.Top + (ButtonHeight - textHeight) / 2, ok);
    return box;
}

}  // namespace kibbo::platform::sdl
