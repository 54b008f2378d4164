// Stand-ins for content that other sources will provide: the title and the other screens'
// pictures, the stage data, the demonstration, the staff text, the sounds and the songs. They
// live under placeholders/ with the same relative paths the manifest names, and the build takes
// one only while the real file is missing, so the game is whole at every stage of the work.
#include "placeholders.h"

#include <cmath>
#include <stdexcept>
#include <string>
#include <vector>

#include "content/fixtures.h"
#include "content/png_io.h"
#include "glyphs.h"
#include "palette.h"
#include "pieces.h"
#include "topics.h"

namespace kibbo::art {
namespace {

namespace fs = std::filesystem;
namespace P = palette;

void Write(const fs::path& path, std::span<const uint8_t> bytes) {
    fs::create_directories(path.parent_path());
    std::string error;
    if (!content::WriteWholeFile(path.string(), bytes, error)) throw std::runtime_error(error);
}

void WriteText(const fs::path& path, const std::string& text) {
    Write(path, std::span(reinterpret_cast<const uint8_t*>(text.data()), text.size()));
}

std::vector<uint8_t> Int32(int32_t v) {
    return {uint8_t(v), uint8_t(v >> 8), uint8_t(v >> 16), uint8_t(v >> 24)};
}

// ---- a stage -----------------------------------------------------------------------------------

// One small room: push the red bomb into its partner, take the key, walk out. 11 steps right.
// Legend: 1 wall, 4 floor, 5 start, 7 key, 6 closed exit, r red bomb, . empty.
const char* const StageRows[14] = {
    "....................", "....................", "....................", "..11111111111111....",
    "..14444444444441....", "..154r44r474446l....", "..14444444444441....", "..11111111111111....",
    "....................", "....................", "....................", "....................",
    "....................", "....................",
};

int StageCode(char c) {
    switch (c) {
        case '1': return 1;
        case '4': return 4;
        case '5': return 5;
        case '6': return 6;
        case '7': return 7;
        case 'r': return 28;
        case 'l': return 1;
        default: return 0;
    }
}

std::vector<uint8_t> StageMap(const std::string& author) {
    std::vector<uint8_t> map;
    for (int i = 0; i < 4; ++i) {
        const auto word = Int32(0);
        map.insert(map.end(), word.begin(), word.end());
    }
    for (int x = 0; x < 20; ++x)
        for (int y = 0; y < 14; ++y) map.push_back(uint8_t(StageCode(StageRows[y][x])));
    const auto length = Int32(int32_t(author.size()));
    map.insert(map.end(), length.begin(), length.end());
    map.insert(map.end(), author.begin(), author.end());
    return map;
}

// The stage drawn small, as the stage-select map shows it.
Image Thumbnail() {
    Image board(640, 444, Hex(0x000000));
    for (int y = 1; y <= 12; ++y) {
        for (int x = 1; x <= 18; ++x) {
            int code = StageCode(StageRows[y][x]);
            if (code == 0) continue;
            if (code == 5) code = 4;
            // Centred the way the game centres a narrow board.
            board.Draw(BoardPiece(code), x * 36 + 36 - 40, y * 36 - 36);
        }
    }
    Image thumb(180, 120);
    for (int y = 0; y < 120; ++y) {
        for (int x = 0; x < 180; ++x) {
            double r = 0, g = 0, b = 0, n = 0;
            for (int sy = y * 444 / 120; sy < (y + 1) * 444 / 120; ++sy) {
                for (int sx = x * 640 / 180; sx < (x + 1) * 640 / 180; ++sx) {
                    const Colour c = board.Get(sx, sy);
                    r += c.R, g += c.G, b += c.B, n += 1;
                }
            }
            thumb.Set(x, y, {uint8_t(r / n), uint8_t(g / n), uint8_t(b / n), 255});
        }
    }
    return thumb;
}

// ---- pictures ----------------------------------------------------------------------------------

Image Backdrop(int w, int h) {
    Image image(w, h);
    for (int y = 0; y < h; ++y) image.Fill(0, y, w, 1, Mix(Hex(0x28305A), Hex(0x0C0E1C), double(y) / h));
    for (int i = 0; i < 60; ++i) {
        const int x = int(Noise(i, 1, 5) * w), y = int(Noise(i, 2, 5) * h);
        image.Set(x, y, Noise(i, 3, 5) > 0.5 ? P::White : Hex(0x8A9AD0));
    }
    return image;
}

void Button(Image& image, int x, int y, int w, int h, const char* label) {
    const Ramp gold = MakeRamp(P::Gold);
    image.Fill(x, y, w, h, P::Outline);
    image.Fill(x + 1, y + 1, w - 2, h - 2, gold[1]);
    image.Fill(x + 2, y + 2, w - 4, h - 4, P::NavyLight);
    image.Fill(x + 2, y + 2, w - 4, 2, Hex(0x5A68A8));
    const StripStyle style{P::White, Hex(0xA8D8FF), P::Ink};
    DrawText(image, x + w / 2 - int(std::string(label).size()) * 9 / 2, y + h / 2 - 8, label, style);
}

Image TitlePicture() {
    Image title = Backdrop(640, 480);
    const StripStyle gold{Hex(0xFFF8C8), Hex(0xF07A18), Hex(0x2A140C), 2};
    DrawBigText(title, 380, 60, "KIBBO", 4, gold, 3);
    DrawText(title, 392, 110, "A BOMB PUZZLE", {P::White, Hex(0xA8C8F0), P::Ink});
    // The title menu's five items, 140x40 each at (200, 37 + 50i).
    const char* labels[5] = {"NEW GAME", "CONTINUE", "SELECT", "SCREEN", "QUIT"};
    for (int i = 0; i < 5; ++i) Button(title, 200, 37 + 50 * i, 140, 40, labels[i]);
    Image bomb(CellWidth, CellHeight);
    DrawBombBall(bomb, 0, 0, 0);
    title.Draw(bomb, 480, 150);
    return title;
}

Image StageFrame() {
    Image frame(192, 204, P::Navy);
    frame.Frame(0, 0, 192, 204, P::Gold);
    frame.Frame(1, 1, 190, 202, P::Outline);
    DrawText(frame, 96 - 6 * 9, 8, "STAGE SELECT", {P::White, Hex(0xA8D8FF), P::Ink});
    frame.Fill(6, 32, 180, 120, P::NavyDeep);
    frame.Fill(6, 156, 60, 30, P::NavyDeep);
    Button(frame, 71, 155, 26, 28, "<");
    Button(frame, 100, 155, 26, 28, "*");
    Button(frame, 129, 155, 26, 28, ">");
    Button(frame, 71, 184, 32, 16, "<<");
    Button(frame, 122, 184, 32, 16, ">>");
    Button(frame, 162, 170, 26, 28, "X");
    return frame;
}

Image HighScoreHeading() {
    Image heading(420, 60, Hex(0x000000));
    const StripStyle gold{Hex(0xFFF8C8), Hex(0xF07A18), Hex(0x2A140C), 2};
    DrawBigText(heading, 210 - BigTextWidth("HIGH SCORES", 3) / 2, 8, "HIGH SCORES", 3, gold);
    return heading;
}

Image HighScoreDecoration() {
    Image deco(640, 300, Hex(0x000000));
    for (int i = 0; i < 40; ++i) {
        const int x = int(Noise(i, 7, 3) * 640), y = int(Noise(i, 8, 3) * 300);
        if (x > 150 && x < 540) continue;  // keep clear of the table
        deco.Set(x, y, Hex(0x6070B0));
    }
    return deco;
}

// ---- sounds and songs --------------------------------------------------------------------------

std::vector<uint8_t> Beep(double hz, double seconds, double fall) {
    const int rate = 11025;
    std::vector<uint8_t> samples;
    for (int i = 0; i < int(seconds * rate); ++i) {
        const double t = double(i) / rate;
        const double f = hz * std::pow(2.0, -fall * t);
        const double level = 0.5 * std::exp(-t * 6);
        samples.push_back(uint8_t(128 + 127 * level * (std::fmod(t * f, 1.0) < 0.5 ? 1 : -1)));
    }
    return content::MakeWave(samples, rate);
}

// A type-0 standard MIDI file of a few notes: enough for the player to load and loop.
std::vector<uint8_t> Tune(std::initializer_list<int> notes, int program) {
    std::vector<uint8_t> track;
    auto delta = [&](uint32_t ticks) {
        uint8_t bytes[4];
        int n = 0;
        bytes[n++] = uint8_t(ticks & 0x7F);
        while (ticks >>= 7) bytes[n++] = uint8_t(0x80 | (ticks & 0x7F));
        while (n) track.push_back(bytes[--n]);
    };
    delta(0);
    track.insert(track.end(), {0xFF, 0x51, 0x03, 0x07, 0xA1, 0x20});  // 120 beats a minute
    delta(0);
    track.insert(track.end(), {0xC0, uint8_t(program)});
    for (int note : notes) {
        delta(0);
        track.insert(track.end(), {0x90, uint8_t(note), 0x50});
        delta(240);
        track.insert(track.end(), {0x80, uint8_t(note), 0x00});
    }
    delta(0);
    track.insert(track.end(), {0xFF, 0x2F, 0x00});
    std::vector<uint8_t> file = {'M', 'T', 'h', 'd', 0, 0, 0, 6, 0, 0, 0, 1, 0x01, 0xE0, 'M', 'T', 'r', 'k'};
    const uint32_t size = uint32_t(track.size());
    for (int i = 3; i >= 0; --i) file.push_back(uint8_t(size >> (8 * i)));
    file.insert(file.end(), track.begin(), track.end());
    return file;
}

}  // namespace

void WritePlaceholders(const fs::path& contentDir) {
    const fs::path dir = contentDir / "placeholders";
    // Stage data: one stage (0), no scenes, data version 1.
    Write(dir / "data" / "A_VERSION", Int32(1));
    Write(dir / "data" / "STAGENUM", Int32(0));
    Write(dir / "data" / "VISUALMAP", std::vector<uint8_t>{0});
    Write(dir / "stages" / "map000.map", StageMap("the Kibbo team"));
    Write(dir / "stages" / "demomap.map", StageMap("the Kibbo team"));
    Write(dir / "stages" / "demostep.bin", std::vector<uint8_t>(11, 0));
    WriteText(dir / "texts" / "staff.txt", "@KIBBO\r\nA bomb puzzle\r\n \r\n@PLACEHOLDER TEXT\r\nThe staff roll comes later.\r\n:END\r\n");

    fs::create_directories(dir / "pictures");
    SavePng((dir / "pictures" / "title.png").string(), TitlePicture().Keyed());
    SavePng((dir / "pictures" / "stager.png").string(), StageFrame().Keyed());
    SavePng((dir / "pictures" / "mmap000.png").string(), Thumbnail().Keyed());
    SavePng((dir / "pictures" / "hiscore.png").string(), HighScoreHeading().Keyed());
    SavePng((dir / "pictures" / "hsdeco.png").string(), HighScoreDecoration().Keyed());
    SavePng((dir / "pictures" / "staff.png").string(), Backdrop(640, 480).Keyed());

    Write(dir / "sounds" / "Move.wav", Beep(220, 0.08, 2));
    Write(dir / "sounds" / "DROP.wav", Beep(330, 0.3, 3));
    Write(dir / "sounds" / "GETKEY.wav", Beep(880, 0.25, -1));
    Write(dir / "sounds" / "BOMB.wav", Beep(110, 0.5, 2));
    Write(dir / "sounds" / "clear.wav", Beep(660, 0.6, -1));
    Write(dir / "sounds" / "DANG.wav", Beep(440, 0.12, 0));

    Write(dir / "songs" / "Menu.mid", Tune({60, 64, 67, 72, 67, 64}, 0));
    Write(dir / "songs" / "Visual.mid", Tune({57, 60, 64, 60}, 48));
    Write(dir / "songs" / "Play.mid", Tune({62, 65, 69, 65, 62, 69}, 11));
    Write(dir / "songs" / "MAINLOOP", Int32(0));
    Write(dir / "songs" / "VISLOOP", Int32(0));
    Write(dir / "songs" / "PLAYLOOP", Int32(0));
}

}  // namespace kibbo::art
