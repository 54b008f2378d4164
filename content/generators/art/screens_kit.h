#pragma once
// The drawing kit of the screen pictures (title, cards, map frame, high scores, staff roll,
// story scenes, demonstration captions): skies, plates and buttons, panels, pixel scaling, and
// the topic writers' shared ways of saving.
#include <filesystem>
#include <initializer_list>
#include <map>
#include <string>
#include <vector>

#include "art.h"
#include "screens_text.h"

namespace kibbo::art::screens {

// Each art pixel as a factor x factor block: scenes are painted at half size and doubled, which
// keeps their pixels the size of the board's.
Image Upscale(const Image& image, int factor);

// Rows from top to bottom colour, banded into steps rows high with an ordered dither at each
// band edge, as pixel-art skies are shaded.
void Gradient(Image& image, int x, int y, int w, int h, Colour top, Colour bottom, int steps = 8);
// The same across, left to right.
void GradientAcross(Image& image, int x, int y, int w, int h, Colour left, Colour right, int steps = 8);

// Points of light: density stars per 1000 pixels, a few of them bright with a cross.
void Stars(Image& image, int x, int y, int w, int h, uint32_t seed, double density, Colour dim, Colour bright);

// A small picture from rows of characters: '.' and characters outside the map are left alone.
void Stamp(Image& image, int x, int y, std::initializer_list<const char*> rows, const std::map<char, Colour>& colours,
           int scale = 1);

// A raised plate: an outline, a light top-left edge, a dark bottom-right edge, the face and a
// faint sheen on its upper half. The outline lies on the rectangle's own edge pixels.
void Plate(Image& image, int x, int y, int w, int h, Colour face, Colour outline);
// A sunken well, the plate's opposite: dark top-left, light bottom-right, filled with inside.
void Well(Image& image, int x, int y, int w, int h, Colour inside, Colour rim);
// Four rivets, one in each corner, inset by inset pixels.
void Rivets(Image& image, int x, int y, int w, int h, int inset, Colour c);

// A bomb of the board (colour 0..4, 5 the chain bomb) at scale, its 36x48 cell's top-left
// corner at (x, y).
void DrawBomb(Image& image, int x, int y, int colour, int scale = 1);
// A lit bomb's spark burst (the star of light at a fuse) of radius r.
void Burst(Image& image, int cx, int cy, int r, Colour c);

// Rays of light from (cx, cy): count wedges, alternate ones tinted with c at strength.
void Rays(Image& image, int cx, int cy, int count, Colour c, double strength, double turn = 0);

// A text line as its own tight picture (for scaling up and shading before it is placed).
Image TextPicture(TextSetter& setter, const std::string& utf8, const TextStyle& style);
// Chunky title letters: text set small in two levels, scaled by factor, shaded from light at
// the top to dark at the bottom, outlined and dropped onto a shadow.
// With dots given, the dots over letters (small separate marks in the top third) are left out
// and their centres, in the returned picture's coordinates, are put there for something else to
// take their place.
Image TitleLetters(TextSetter& setter, const std::string& utf8, int size, int factor, Colour top, Colour bottom,
                   Colour outline, Colour shadow, std::vector<Point>* dots = nullptr);

// Picture files of the screen topics.
void Save(const std::filesystem::path& path, const Image& image);

}  // namespace kibbo::art::screens
