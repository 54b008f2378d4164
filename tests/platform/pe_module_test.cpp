// Resource-only modules made by the mingw resource compiler and linker, for both image kinds,
// read by our module reader; then the same files damaged.
#include <gtest/gtest.h>

#include <algorithm>
#include <random>

#include "platform/midi_fixture.h"
#include "platform/module_resources.h"

namespace kibbo::platform {
namespace {

using testing::CommandWorks;
using testing::FileBytes;
using testing::TempFolder;

// The two tools are command names looked up through the shell; the label becomes the ending of the
// test's name.
struct Toolchain {
    const char* Label;
    const char* Windres;
    const char* Linker;
};

const Toolchain Toolchains[] = {
    {"pe32plus", "x86_64-w64-mingw32-windres", "x86_64-w64-mingw32-ld"},
    {"pe32", "i686-w64-mingw32-windres", "i686-w64-mingw32-ld"},
};

// Distinct bytes per resource; the pattern never holds the little-endian size of the song
// "Menu", so the tests below can find the size in the file.
std::vector<uint8_t> Pattern(size_t size, uint8_t seed) {
    std::vector<uint8_t> out(size);
    // Neighbouring bytes differ by 7 modulo 251, so two zeros never stand together. The size 1001
    // is stored as E9 03 00 00 and ends in two zeros, so no pattern can contain it.
    for (size_t i = 0; i < size; ++i) out[i] = uint8_t((i * 7 + seed) % 251);
    return out;
}

// Must differ from the other resources' sizes and fit in two bytes, because the damage test
// searches for it with its upper two bytes written as zero.
constexpr size_t MenuSize = 1001;

// The linked image, and beside it the contents each resource must give back.
struct BuiltModule {
    std::vector<uint8_t> File;
    std::vector<uint8_t> Menu, Visual, Play, Seven, MenuWave;
};

// Compiles and links a module anew for each test and each toolchain, and keeps the source bytes as
// the expected answers. The test bodies run only if the whole build succeeded.
class ModuleFromResourceCompiler : public ::testing::TestWithParam<Toolchain> {
protected:
    void SetUp() override {
        const Toolchain& tools = GetParam();
        // The compile command names /usr/bin/cpp as the preprocessor, so that is required too. A
        // machine without the tools skips the tests instead of failing them.
        if (!CommandWorks(std::string("command -v ") + tools.Windres) ||
            !CommandWorks(std::string("command -v ") + tools.Linker) || !CommandWorks("test -x /usr/bin/cpp")) {
            GTEST_SKIP() << tools.Windres << " or " << tools.Linker << " is not installed";
        }
        // Every resource has its own seed and size, so an answer taken from the wrong entry cannot
        // pass as the right one.
        Built.Menu = Pattern(MenuSize, 1);
        Built.Visual = Pattern(2048, 2);
        Built.Play = Pattern(3, 3);
        Built.Seven = Pattern(40, 4);
        Built.MenuWave = Pattern(77, 5);
        StoredDir.Write("menu.mid", Built.Menu);
        StoredDir.Write("visual.mid", Built.Visual);
        StoredDir.Write("play.mid", Built.Play);
        StoredDir.Write("seven.bin", Built.Seven);
        StoredDir.Write("menu.wav", Built.MenuWave);
        // "Menu" stands under two types, so a lookup that ignored the type would be caught, and 7
        // is a numeric name, stored as a number rather than as text.
        StoredDir.WriteText("songs.rc",
                            "Menu MIDI \"menu.mid\"\n"
                            "Visual MIDI \"visual.mid\"\n"
                            "Play MIDI \"play.mid\"\n"
                            "7 MIDI \"seven.bin\"\n"
                            "Menu WAVE \"menu.wav\"\n");
        const std::string in = StoredDir.Dir();
        const std::string compile =
            std::string("cd ") + in + " && " + tools.Windres + " --preprocessor=/usr/bin/cpp -i songs.rc -o songs.o";
        // The entry address of 0 gives a library without a start routine, which suits one that
        // holds only resources.
        const std::string link = std::string("cd ") + in + " && " + tools.Linker + " --dll -e 0 songs.o -o MDAT.DLL";
        ASSERT_TRUE(CommandWorks(compile)) << compile;
        ASSERT_TRUE(CommandWorks(link)) << link;
        Built.File = FileBytes(StoredDir.Path("MDAT.DLL"));
        ASSERT_FALSE(Built.File.empty());
    }

    TempFolder StoredDir;
    BuiltModule Built;
};

TEST_P(ModuleFromResourceCompiler, FindsResourcesByTypeAndNameInAnyCase) {
    auto module = LoadModule(StoredDir.Path("MDAT.DLL"));
    ASSERT_NE(module, nullptr);
    // "#7" asks for the number 7, while "7" is a text name that no resource has. "Men" and "Menus"
    // catch a comparison that stops at the shorter name, and "#" has no digits to read.
    struct Case {
        const char* Type;
        const char* Name;
        const std::vector<uint8_t>* Want;  // nullptr: missing
    } cases[] = {
        {"MIDI", "Menu", &Built.Menu},
        {"midi", "MENU", &Built.Menu},
        {"Midi", "menu", &Built.Menu},
        {"MIDI", "Visual", &Built.Visual},
        {"MIDI", "Play", &Built.Play},
        {"MIDI", "#7", &Built.Seven},
        {"WAVE", "Menu", &Built.MenuWave},
        {"MIDI", "Menus", nullptr},
        {"MIDI", "Men", nullptr},
        {"MIDI", "#8", nullptr},
        {"MIDI", "7", nullptr},
        {"#10", "Menu", nullptr},
        {"MIDI", "", nullptr},
        {"", "Menu", nullptr},
        {"MIDI", "#", nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.Type) + "/" + c.Name);
        const auto found = module->FindResource(c.Type, c.Name);
        if (c.Want) {
            ASSERT_TRUE(found.has_value());
            EXPECT_EQ(*found, *c.Want);
        } else {
            EXPECT_FALSE(found.has_value());
        }
    }
}

// A data entry whose size runs past its section is a missing resource, not a short or wild
// read; the other songs stay readable.
TEST_P(ModuleFromResourceCompiler, SizePastTheSectionIsAMissingResource) {
    std::vector<uint8_t> file = Built.File;
    const uint8_t size[4] = {uint8_t(MenuSize), uint8_t(MenuSize >> 8), 0, 0};
    auto at = std::search(file.begin(), file.end(), std::begin(size), std::end(size));
    // Stops the test before the loop below would write past the end of the vector.
    ASSERT_NE(at, file.end());
    // The largest signed value, one that makes a 32-bit sum of offset and size wrap round, and a
    // modest one that is still too long, since the data begins behind the headers.
    for (const uint32_t damaged : {uint32_t(0x7FFFFFFF), uint32_t(0xFFFFFFFF), uint32_t(file.size())}) {
        for (int i = 0; i < 4; ++i) at[i] = uint8_t(damaged >> (8 * i));
        auto module = LoadModuleFromBytes(file);
        ASSERT_NE(module, nullptr);
        EXPECT_FALSE(module->FindResource("MIDI", "Menu").has_value()) << damaged;
        EXPECT_EQ(module->FindResource("MIDI", "Visual"), Built.Visual);
    }
}

// Every cut of the file and seeded random byte changes (seed 20261222): the reader answers
// nothing or a resource that lies inside the file, and never reads outside it.
TEST_P(ModuleFromResourceCompiler, DamagedFilesNeverCrash) {
    // A damaged module may still answer with something, so the contents are not compared; a
    // resource larger than the whole file would be a wrong answer.
    const auto lookups = [](const Module& module, size_t fileSize) {
        for (const char* name : {"Menu", "Visual", "Play", "#7"}) {
            const auto found = module.FindResource("MIDI", name);
            if (found) {
                EXPECT_LE(found->size(), fileSize);
            }
        }
    };
    // Runs from the empty file to one byte short of the full one. Refusing to load is as good an
    // answer as loading.
    for (size_t cut = 0; cut < Built.File.size(); ++cut) {
        auto module = LoadModuleFromBytes(std::vector<uint8_t>(Built.File.begin(), Built.File.begin() + cut));
        if (module) lookups(*module, cut);
    }
    // The fixed seed makes the generator repeat the same sequence, so a failing round comes back
    // on the next run.
    std::mt19937 random(20261222);
    for (int round = 0; round < 3000; ++round) {
        std::vector<uint8_t> file = Built.File;
        const int flips = 1 + int(random() % 16);
        // The mask lies in 1..255 and is never 0, so each flip really changes the byte it hits.
        for (int i = 0; i < flips; ++i) file[random() % file.size()] ^= uint8_t(1 + random() % 255);
        auto module = LoadModuleFromBytes(file);
        if (module) lookups(*module, file.size());
    }
}

// The labels serve as test names, which googletest limits to letters, digits and underscores.
INSTANTIATE_TEST_SUITE_P(BothImageKinds, ModuleFromResourceCompiler, ::testing::ValuesIn(Toolchains),
                         [](const auto& info) { return std::string(info.param.Label); });

TEST(ModuleFile, WhatIsNotAModuleDoesNotLoad) {
    TempFolder dir;
    // It has the two letters that open such a file, so the reader must notice that the rest of the
    // header is absent.
    dir.WriteText("text.dll", "MZ but nothing after it");
    dir.Write("empty.dll", {});
    EXPECT_EQ(LoadModule(dir.Path("missing.dll")), nullptr);
    EXPECT_EQ(LoadModule(dir.Path("text.dll")), nullptr);
    EXPECT_EQ(LoadModule(dir.Path("empty.dll")), nullptr);
    // A folder exists but cannot be read as a file.
    EXPECT_EQ(LoadModule(dir.Dir()), nullptr);
}

}  // namespace
}  // namespace kibbo::platform
