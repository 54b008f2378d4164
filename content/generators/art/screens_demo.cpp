// The captions of the demonstration (DEMO000, DEMO001, ...), from screens/demo_captions.txt.
//
// The game draws each caption keyed over the board at (0, 0): the picture is magenta but for
// its caption box, which lies over the board's top wall row, the same size and place for every
// caption, so a new caption covers the last one exactly.
#include <cctype>
#include <fstream>
#include <stdexcept>
#include <string>
#include <vector>

#include "palette.h"
#include "screens.h"
#include "screens_kit.h"

namespace kibbo::art {
namespace {

namespace P = palette;
using namespace screens;

constexpr int BoxX = 70, BoxY = 4, BoxWidth = 500, BoxHeight = 50;

struct Caption {
    std::string Entry, Japanese, English;
};

std::string Trim(const std::string& text) {
    const size_t first = text.find_first_not_of(" \t\r");
    if (first == std::string::npos) return {};
    return text.substr(first, text.find_last_not_of(" \t\r") - first + 1);
}

std::vector<Caption> ReadCaptions(const std::filesystem::path& path) {
    std::ifstream in(path);
    if (!in) throw std::runtime_error("cannot read " + path.string());
    std::vector<Caption> captions;
    std::string line;
    int number = 0;
    while (std::getline(in, line)) {
        ++number;
        line = Trim(line);
        if (line.empty() || line[0] == '#') continue;
        const size_t a = line.find('|'), b = a == std::string::npos ? a : line.find('|', a + 1);
        if (b == std::string::npos)
            throw std::runtime_error(path.string() + ":" + std::to_string(number) +
                                     ": expected ENTRY | Japanese | English");
        Caption caption{Trim(line.substr(0, a)), Trim(line.substr(a + 1, b - a - 1)), Trim(line.substr(b + 1))};
        const std::string expected =
            "DEMO" + std::string(3 - std::to_string(captions.size()).size(), '0') + std::to_string(captions.size());
        if (caption.Entry != expected)
            throw std::runtime_error(path.string() + ":" + std::to_string(number) + ": captions are shown in order: " +
                                     expected + " comes next, not " + caption.Entry);
        captions.push_back(caption);
    }
    return captions;
}

Image CaptionPicture(TextSetter& setter, const Caption& caption) {
    Image picture(640, BoxY + BoxHeight + 6);
    // A shadow under the box, then the box: a navy plate with a gold rim and a bomb at its left.
    for (int y = 0; y < BoxHeight; ++y)
        for (int x = 0; x < BoxWidth; ++x) picture.Set(BoxX + x + 4, BoxY + y + 4, Hex(0x101020));
    Plate(picture, BoxX, BoxY, BoxWidth, BoxHeight, P::Navy, P::Ink);
    picture.Frame(BoxX + 2, BoxY + 2, BoxWidth - 4, BoxHeight - 4, MakeRamp(P::Gold)[2]);
    DrawBomb(picture, BoxX + 4, BoxY - 1, 3);
    TextStyle japanese;
    japanese.Size = 16;
    japanese.Ink = P::Cream;
    japanese.Shadow = P::NavyDeep;
    TextStyle english;
    english.Size = 12;
    english.Ink = P::Amber;
    english.Shadow = P::NavyDeep;
    const int centre = BoxX + 44 + (BoxWidth - 52) / 2;
    if (setter.Width(caption.Japanese, japanese) > BoxWidth - 60 ||
        setter.Width(caption.English, english) > BoxWidth - 60)
        throw std::runtime_error("a demonstration caption is too wide: " + caption.Entry);
    setter.DrawCentred(picture, centre, BoxY + 7, caption.Japanese, japanese);
    setter.DrawCentred(picture, centre, BoxY + 29, caption.English, english);
    return picture;
}

}  // namespace

void WriteDemoCaptions(const std::filesystem::path& dir) {
    TextSetter setter;
    // The archive's lines for these pictures, for KIBBO.manifest.
    std::ofstream manifest(dir / "screens" / "demo.manifest", std::ios::binary);
    manifest << "# The demonstration's captions (written by kibbo-artgen from screens/demo_captions.txt).\n";
    for (const Caption& caption : ReadCaptions(dir / "screens" / "demo_captions.txt")) {
        std::string file = caption.Entry;
        for (char& c : file) c = char(std::tolower(static_cast<unsigned char>(c)));
        Save(dir / "pictures" / (file + ".png"), CaptionPicture(setter, caption));
        manifest << caption.Entry << "     VXC  pictures/" << file << ".png\n";
    }
    if (!manifest) throw std::runtime_error("cannot write screens/demo.manifest");
}

}  // namespace kibbo::art
