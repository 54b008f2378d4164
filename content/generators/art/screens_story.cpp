// The story: the scene pictures (Vis_ and VisP entries) and their text pages (Txt_ and TxtP),
// from the texts in story/story.txt.
//
// A text page is added to the screen over the picture's lower band (rows 300..445), which the
// game halves in brightness first; so a page is a black screen with the text lit in that band,
// white Japanese lines over pale English ones, centred.
#include <fstream>
#include <sstream>
#include <stdexcept>
#include <string>
#include <vector>

#include "palette.h"
#include "screens.h"
#include "screens_kit.h"
#include "screens_paintings.h"

namespace kibbo::art {
namespace {

using namespace screens;

constexpr int BandTop = 300, BandHeight = 146;

struct Page {
    std::vector<std::string> Japanese, English;
};

struct Scene {
    std::string Entry;  // Vis_SSSI or VisPSSSI
    std::string Painting;
    std::vector<Page> Pages;
    int Line = 0;
};

bool IsAscii(const std::string& line) {
    for (unsigned char c : line)
        if (c >= 0x80) return false;
    return true;
}

// The scene's entry checked: "Vis_" or "VisP", three digits of stage, one of picture 0..3.
void CheckEntry(const Scene& scene) {
    const std::string& e = scene.Entry;
    const bool prefix = e.rfind("Vis_", 0) == 0 || e.rfind("VisP", 0) == 0;
    bool digits = e.size() == 8;
    for (size_t i = 4; digits && i < 8; ++i) digits = e[i] >= '0' && e[i] <= '9';
    if (!prefix || !digits || e[7] > '3')
        throw std::runtime_error("story.txt:" + std::to_string(scene.Line) + ": bad scene entry " + e);
}

std::vector<Scene> ReadStory(const std::filesystem::path& path) {
    std::ifstream in(path);
    if (!in) throw std::runtime_error("cannot read " + path.string());
    std::vector<Scene> scenes;
    std::string line;
    int number = 0;
    while (std::getline(in, line)) {
        ++number;
        if (!line.empty() && line.back() == '\r') line.pop_back();
        if (line.empty() || line[0] == '#') continue;
        std::istringstream words(line);
        std::string first;
        words >> first;
        if (first == "scene") {
            Scene scene;
            scene.Line = number;
            words >> scene.Entry >> scene.Painting;
            CheckEntry(scene);
            scenes.push_back(scene);
        } else if (first == "page") {
            if (scenes.empty())
                throw std::runtime_error("story.txt:" + std::to_string(number) + ": page before a scene");
            scenes.back().Pages.emplace_back();
        } else {
            if (scenes.empty() || scenes.back().Pages.empty())
                throw std::runtime_error("story.txt:" + std::to_string(number) + ": text outside a page");
            Page& page = scenes.back().Pages.back();
            (IsAscii(line) ? page.English : page.Japanese).push_back(line);
        }
    }
    return scenes;
}

Image TextPage(TextSetter& setter, const Page& page) {
    Image screen(640, 480, Hex(0x000000));
    TextStyle japanese;
    japanese.Size = 20;
    japanese.Smooth = true;
    japanese.Ink = Hex(0xFFFFFF);
    TextStyle english;
    english.Size = 14;
    english.Smooth = true;
    english.Ink = Hex(0xB8D0F0);
    const int japaneseStep = 28, englishStep = 20, gap = page.Japanese.empty() || page.English.empty() ? 0 : 8;
    const int height = int(page.Japanese.size()) * japaneseStep + gap + int(page.English.size()) * englishStep;
    if (height > BandHeight - 8)
        throw std::runtime_error("a text page is too tall for the band: " +
                                 (page.Japanese.empty() ? page.English[0] : page.Japanese[0]));
    int y = BandTop + (BandHeight - height) / 2;
    for (const std::string& line : page.Japanese) {
        if (setter.Width(line, japanese) > 600) throw std::runtime_error("a story line is too wide: " + line);
        setter.DrawCentred(screen, 320, y + 2, line, japanese);
        y += japaneseStep;
    }
    y += gap;
    for (const std::string& line : page.English) {
        if (setter.Width(line, english) > 600) throw std::runtime_error("a story line is too wide: " + line);
        setter.DrawCentred(screen, 320, y + 2, line, english);
        y += englishStep;
    }
    // Whatever the face drew outside the band would light the picture where nothing was dimmed.
    screen.Fill(0, 0, 640, BandTop, Hex(0x000000));
    screen.Fill(0, BandTop + BandHeight, 640, 480 - BandTop - BandHeight, Hex(0x000000));
    return screen;
}

// "Vis_0000" -> "Txt_0000_3": the text pages keep the stage and the picture index.
std::string PageName(const std::string& entry, size_t page) {
    const std::string prefix = entry.rfind("Vis_", 0) == 0 ? "Txt_" : "TxtP";
    return prefix + entry.substr(4) + "_" + std::to_string(page);
}

}  // namespace

void WriteStory(const std::filesystem::path& dir) {
    TextSetter setter;
    const std::vector<Scene> scenes = ReadStory(dir / "story" / "story.txt");
    // The archive's lines for these pictures, for KIBBO.manifest.
    std::ofstream manifest(dir / "screens" / "story.manifest", std::ios::binary);
    manifest << "# The story's scene pictures and text pages (written by kibbo-artgen from story/story.txt).\n";
    for (const Scene& scene : scenes) {
        Save(dir / "scenes" / (scene.Entry + ".png"), PaintScene(scene.Painting));
        manifest << scene.Entry << std::string(12 - scene.Entry.size(), ' ') << "VXC  scenes/" << scene.Entry
                 << ".png\n";
        for (size_t i = 0; i < scene.Pages.size(); ++i) {
            const std::string page = PageName(scene.Entry, i);
            Save(dir / "scenes" / (page + ".png"), TextPage(setter, scene.Pages[i]));
            manifest << page << std::string(12 - page.size(), ' ') << "VXC  scenes/" << page << ".png\n";
        }
    }
    if (!manifest) throw std::runtime_error("cannot write screens/story.manifest");
}

}  // namespace kibbo::art
