// The topics of kibbo-artgen and the files each writes.
#include "topics.h"

#include "actors.h"
#include "cards.h"
#include "content/fixtures.h"
#include "content/png_io.h"
#include "glyphs.h"
#include "palette.h"
#include "panel.h"
#include "pieces.h"
#include "placeholders.h"
#include "program_art.h"
#include "screens.h"

namespace kibbo::art {
namespace {

namespace fs = std::filesystem;

// Maps each topic name to a function that draws its pictures and saves them under the content
// folder it is given. The writers defined here take their paths from Picture or Program, which
// create the folder before returning the path, so saving works even when the content folder starts
// out empty. Nothing is drawn until a caller picks an entry from Topics() and calls its Write.
std::string Picture(const fs::path& dir, const char* name) {
    fs::create_directories(dir / "pictures");
    return (dir / "pictures" / name).string();
}

std::string Program(const fs::path& dir, const std::string& name) {
    // Creates the parent of the whole joined path, since name may carry a subfolder: "logo.png"
    // needs only program, but a name starting with "icons/" needs program/icons too.
    fs::create_directories((dir / "program" / name).parent_path());
    return (dir / "program" / name).string();
}

void WriteBoardPieces(const fs::path& dir) { SavePng(Picture(dir, "bparts.png"), BoardPieceSheet().Keyed()); }

void WriteActors(const fs::path& dir) { SavePng(Picture(dir, "aparts.png"), ActorSheet().Keyed()); }

void WritePanel(const fs::path& dir) {
    // Drawn once and kept, because KeyIcon needs the finished panel as its input.
    const Image panel = PanelPicture();
    SavePng(Picture(dir, "playstage.png"), panel.Keyed());
    SavePng(Picture(dir, "key.png"), KeyIcon(panel).Keyed());
    SavePng(Picture(dir, "numeric.png"), BigDigits().Keyed());
    SavePng(Picture(dir, "numeric2.png"), SmallDigits().Keyed());
    SavePng(Picture(dir, "numeric3.png"), PanelDigits().Keyed());
    SavePng(Picture(dir, "numeric4.png"), PopDigits().Keyed());
}

void WriteFonts(const fs::path& dir) {
    SavePng(Picture(dir, "an915.png"), TextStrip({palette::White, Hex(0xA8C8F0), palette::Navy}).Keyed());
    SavePng(Program(dir, "manw9e.png"), StaffFont().Keyed());
    SavePng(Program(dir, "mang9e.png"), HeadingFont().Keyed());
}

void WriteCards(const fs::path& dir) {
    // Kept for BonusFlag, which works from the same card that goes into result.png.
    const Image result = ResultCard();
    SavePng(Picture(dir, "start.png"), StartCard().Keyed());
    SavePng(Picture(dir, "result.png"), result.Keyed());
    SavePng(Picture(dir, "flag.png"), BonusFlag(result).Keyed());
}

void WriteProgram(const fs::path& dir) {
    for (const CursorPicture& cursor : Cursors()) {
        std::string name = cursor.Name;
        // The cast matters: std::tolower is undefined for a negative char other than EOF.
        for (char& c : name) c = char(std::tolower(static_cast<unsigned char>(c)));
        SavePng(Program(dir, "cursors/" + name + ".png"), cursor.Picture.Rgba(), true);
    }
    SavePng(Program(dir, "logo.png"), Logo().Keyed());
    for (const int side : IconSides) {
        SavePng(Program(dir, "icons/kibbo-" + std::to_string(side) + ".png"), Icon(side).Rgba(), true);
    }
    // The probe wave: a sixtieth of a second of silence.
    const std::vector<uint8_t> wave = content::MakeWave(std::vector<uint8_t>(184, 0x80), 11025);
    std::string error;
    // WriteWholeFile reports failure by its result and fills error, so it is turned into an
    // exception here to stop the topic.
    if (!content::WriteWholeFile(Program(dir, "nonowav.wav"), wave, error)) throw std::runtime_error(error);
}

}  // namespace

std::span<const Topic> Topics() {
    // Static because the returned span only points at the array and must stay valid after the
    // call.
    static const Topic topics[] = {
        {"pieces", WriteBoardPieces, true},
        {"actors", WriteActors, true},
        {"panel", WritePanel, true},
        {"fonts", WriteFonts, true},
        {"cards", WriteCards, true},
        {"program", WriteProgram, true},
        {"placeholders", WritePlaceholders, true},
        {"preview", WritePreviews, false},
        // The screens around play and the story.
        {"title", WriteTitleScreen, true},
        {"stagemap", WriteStageMapFrame, true},
        {"scores", WriteScoreScreens, true},
        {"story", WriteStory, true},
        {"demo", WriteDemoCaptions, true},
    };
    return topics;
}

}  // namespace kibbo::art
