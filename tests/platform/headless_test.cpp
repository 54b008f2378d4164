/*
 * Checks the text script, the command line and the virtual clock that together make up a headless
 * run. Script text is parsed into events with absolute times, which the backend hands out as its
 * clock reaches them; the options choose the script, the end time, the pictures to save, the trace
 * file and the simulated desktop. The clock tests use a fixture whose Start installs a backend
 * with given options, and then move time through sleeps, waits and the application's loop. Where a
 * run has to end, the backend throws HeadlessEnded, which the tests catch so that the process goes
 * on. Tests that write files use a temporary folder of their own and remove it at the end.
 */
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "platform/key_names.h"
#include "platform/keys.h"
#include "platform/trace.h"
#include "platform_fixture.h"

namespace kibbo::platform::headless {
namespace {

using Kind = InputEvent::Kind;
namespace fs = std::filesystem;

// Turns an event into one line of text, so that a whole script can be compared as a list and a
// failure shows it in readable form. A button other than left is written as right, and a kind
// without a case gives "?".
std::string Describe(const ScriptEvent& e) {
    const InputEvent& v = e.Event;
    std::string out = std::to_string(e.AtMs) + " ";
    switch (v.Type) {
        case Kind::KeyDown: return out + "down " + std::to_string(v.Key);
        case Kind::KeyUp: return out + "up " + std::to_string(v.Key);
        case Kind::MouseDown:
        case Kind::MouseUp:
            return out + (v.Type == Kind::MouseDown ? "press " : "release ") +
                   (v.Button == MouseButton::Left ? "left " : "right ") + std::to_string(v.X) + "," +
                   std::to_string(v.Y);
        case Kind::MouseMove: return out + "move " + std::to_string(v.X) + "," + std::to_string(v.Y);
        case Kind::MenuChoose: return out + "menu " + v.Name;
        case Kind::Shot: return out + "shot " + v.Name;
        case Kind::CloseRequest: return out + "quit";
        case Kind::PadButtonDown: return out + "pad " + std::to_string(v.Key) + " down";
        case Kind::PadButtonUp: return out + "pad " + std::to_string(v.Key) + " up";
        case Kind::PadAxis: return out + "axis " + std::to_string(v.Key) + " " + std::to_string(v.X);
        default: return out + "?";
    }
}

TEST(Script, EveryEventWithAbsoluteAndRelativeTimes) {
    // A time with a plus counts from the time of the line before, not from the last event that
    // line made: the tap at 100 is released at 130, but "+10" after it is 110. A click is likewise
    // a press with a release 30 ms later. Key and button names ignore case, and a carriage return
    // at the end of a line does no harm.
    const char* text =
        "# a comment line\n"
        "100 tap Right\n"
        "+10 key shift down   # held for the press\n"
        "\n"
        "+0 press left 5 -6\r\n"
        "200 release LEFT 7 8\n"
        "150 move 1 2\n"  // earlier than the line before: sorted into place
        "300 click 320 240\n"
        "400 menu MNUEffect\n"
        "500 shot out/my shot.png\n"
        "+1 key z up\n"
        "600 quit\n";
    std::vector<ScriptEvent> events;
    std::string error;
    // The error text is printed on failure, as it names the line at fault.
    ASSERT_TRUE(ParseScript(text, events, error)) << error;
    std::vector<std::string> got;
    for (const auto& e : events) got.push_back(Describe(e));
    EXPECT_EQ(
        got, (std::vector<std::string>{"100 down 39", "110 down 16", "110 press left 5,-6", "130 up 39", "150 move 1,2",
                                       "200 release left 7,8", "300 press left 320,240", "330 release left 320,240",
                                       "400 menu MNUEffect", "500 shot out/my shot.png", "501 up 90", "600 quit"}));
}

// Names ignore case, and several can stand for one key, such as Enter and Return. The result 0
// means that no key has the name: F0 and F25 lie outside F1 to F24, and Numpad10 is past the ten
// digits.
TEST(Script, KeyNames) {
    struct Case {
        const char* Name;
        int Key;
    };
    for (const Case& c : {Case{"Left", Vk::Left},
                          Case{"right", Vk::Right},
                          Case{"UP", Vk::Up},
                          Case{"Down", Vk::Down},
                          Case{"Space", Vk::Space},
                          Case{"Enter", Vk::Return},
                          Case{"Esc", Vk::Escape},
                          Case{"Shift", Vk::Shift},
                          Case{"Ctrl", Vk::Control},
                          Case{"Alt", Vk::Menu},
                          Case{"Delete", Vk::Delete},
                          Case{"F4", Vk::F4},
                          Case{"a", Vk::A},
                          Case{"Z", Vk::Z},
                          Case{"0", 0x30},
                          Case{"9", 0x39},
                          Case{"F1", Vk::F1},
                          Case{"F5", Vk::F5},
                          Case{"f12", Vk::F12},
                          Case{"F24", 0x87},
                          Case{"F25", 0},
                          Case{"F0", 0},
                          Case{"Fx", 0},
                          Case{"Tab", Vk::Tab},
                          Case{"Backspace", Vk::Back},
                          Case{"PageDown", Vk::PageDown},
                          Case{"Home", Vk::Home},
                          Case{"Numpad4", Vk::Numpad0 + 4},
                          Case{"kp8", Vk::Numpad0 + 8},
                          Case{"Numpad10", 0},
                          Case{"Return", Vk::Return},
                          Case{"PageUp", Vk::PageUp},
                          Case{".", Vk::Period},
                          Case{"/", Vk::Slash},
                          Case{"-", Vk::Minus},
                          Case{",", 0},
                          Case{"??", 0},
                          Case{"", 0}}) {
        EXPECT_EQ(platform::KeyFromName(c.Name), c.Key) << c.Name;
        // Every key with a name reads back from the name it is written with.
        if (c.Key != 0) {
            // Compares keys and not names, because a key with several names is written with just
            // one of them.
            EXPECT_EQ(platform::KeyFromName(platform::KeyName(c.Key)), c.Key) << c.Name;
        }
    }
}

TEST(Script, PadEventsAndMenuNamesWithSpaces) {
    std::vector<ScriptEvent> events;
    std::string error;
    // Pad and axis names ignore case too. A menu name takes the rest of the line: the spaces and
    // brackets inside it stay, the blanks at its end go. The axis value is the lowest one allowed.
    ASSERT_TRUE(
        ParseScript("100 pad Start down\n+20 pad left_shoulder up\n+20 axis LEFT_Y -32768\n"
                    "+20 menu Undo a move (-100)  \n",
                    events, error))
        << error;
    std::vector<std::string> got;
    for (const auto& e : events) got.push_back(Describe(e));
    EXPECT_EQ(got, (std::vector<std::string>{"100 pad 6 down", "120 pad 9 up", "140 axis 1 -32768",
                                             "160 menu Undo a move (-100)"}));
}

TEST(Script, ErrorsNameTheLine) {
    struct Case {
        const char* Text;
        const char* Error;
    };
    const Case cases[] = {
        {"100 key Foo down", "line 1: unknown key 'Foo'"},
        {"# c\nabc move 1 2", "line 2: bad time 'abc'"},
        {"100 jump", "line 1: unknown event 'jump'"},
        {"100 move 1", "line 1: move X Y"},
        {"100 move 1 y", "line 1: move X Y"},
        {"100 press middle 1 2", "line 1: press left|right X Y"},
        {"100 key A sideways", "line 1: key NAME down|up"},
        {"100 quit now", "line 1: quit takes no arguments"},
        {"100", "line 1: expected TIME EVENT"},
        {"100 shot", "line 1: shot FILE"},
        {"4294967295 quit", "line 1: time out of range"},
        {"+-5 quit", "line 1: bad time '+-5'"},
        {"100 pad Z down", "line 1: unknown pad button 'Z'"},
        {"100 pad a sideways", "line 1: pad BUTTON down|up"},
        {"100 axis left_z 5", "line 1: unknown axis 'left_z'"},
        {"100 axis left_x 40000", "line 1: axis value from -32768 to 32767"},
        {"100 menu", "line 1: menu NAME"},
    };
    for (const Case& c : cases) {
        std::vector<ScriptEvent> events;
        std::string error;
        EXPECT_FALSE(ParseScript(c.Text, events, error)) << c.Text;
        EXPECT_EQ(error, c.Error) << c.Text;
    }
}

// Builds the argument array of a main function from a list of words. The pointers lead into Words,
// so the words have to live until the parse is done.
struct Args {
    std::vector<std::string> Words;
    bool Parse(HeadlessOptions& options, std::string& error) {
        // The program's name comes first, as in a real command line; the words under test start at
        // index 1.
        std::vector<char*> argv{const_cast<char*>("kibbo-headless")};
        for (auto& w : Words) argv.push_back(w.data());
        return ParseHeadlessOptions(int(argv.size()), argv.data(), options, error);
    }
};

TEST(Options, EveryOptionAndTheGameCommandLine) {
    Args args{{"--dir", "/games/kibbo", "--script", "in.txt", "--seed", "7", "--until", "5000", "--shot", "100:a.png",
               "--shot=200:b:c.png", "--trace", "t.txt", "--desktop", "640x480x8", "--modes", "640x480x16,640x480x32",
               "stage.map", "stage.did"}};
    HeadlessOptions o;
    std::string error;
    ASSERT_TRUE(args.Parse(o, error)) << error;
    // The folder is given without a slash at the end and comes back with one.
    EXPECT_EQ(o.ProgramDir, "/games/kibbo/");
    EXPECT_EQ(o.ScriptPath, "in.txt");
    EXPECT_EQ(o.Seed, 7u);
    EXPECT_EQ(o.UntilMs, 5000u);
    // An option's value may be the next word or follow an equals sign. A shot is split at its
    // first colon, so "200:b:c.png" is time 200 and the file "b:c.png".
    EXPECT_EQ(o.Shots, (std::vector<std::pair<uint32_t, std::string>>{{100, "a.png"}, {200, "b:c.png"}}));
    EXPECT_EQ(o.TracePath, "t.txt");
    EXPECT_EQ(o.Desktop, (DisplayMode{640, 480, 8}));
    EXPECT_EQ(o.Modes, (std::vector<DisplayMode>{{640, 480, 16}, {640, 480, 32}}));
    // Words that belong to no option go to the game, in the order given.
    EXPECT_EQ(o.GameParams, (std::vector<std::string>{"stage.map", "stage.did"}));
}

TEST(Options, DefaultsAndTheDoubleDash) {
    HeadlessOptions o;
    std::string error;
    // No words at all, only the program's name.
    ASSERT_TRUE(Args{}.Parse(o, error));
    EXPECT_EQ(o.Desktop, (DisplayMode{1920, 1080, 32}));
    EXPECT_TRUE(o.Modes.empty());
    EXPECT_FALSE(o.UntilMs);
    EXPECT_EQ(o.Seed, 0u);
    EXPECT_TRUE(o.ProgramDir.empty());

    // After the double dash nothing is read as an option, so "--until" with its bad value "x" goes
    // to the game and no end time is set.
    ASSERT_TRUE((Args{{"--seed", "1", "--", "--until", "x"}}.Parse(o, error)));
    EXPECT_EQ(o.GameParams, (std::vector<std::string>{"--until", "x"}));
    EXPECT_FALSE(o.UntilMs);

    // Options may follow the stage file; --help and --version only say what was asked.
    ASSERT_TRUE((Args{{"stage.map", "--seed", "3", "--version"}}.Parse(o, error)));
    // The same options object has been through the parse before; the game's words from last time
    // are gone and not added to.
    EXPECT_EQ(o.GameParams, (std::vector<std::string>{"stage.map"}));
    EXPECT_EQ(o.Seed, 3u);
    EXPECT_TRUE(o.Version);
    EXPECT_FALSE(o.Help);
}

TEST(Options, BadValuesAreRefusedWithAMessage) {
    struct Case {
        std::vector<std::string> Words;
        const char* Error;
    };
    // A number has to be whole, without a sign and within 32 bits, and a mode needs all three
    // parts with a width above 0. An empty last entry in the mode list and a shot without a file
    // name are refused as well. A single dash counts as an unknown option, not as a stage file.
    const Case cases[] = {
        {{"--seed", "x"}, "bad value for --seed: 'x'"},
        {{"--seed", "-1"}, "bad value for --seed: '-1'"},
        {{"--until"}, "--until needs a value"},
        {{"--bogus", "1"}, "unknown option --bogus (a stage file of that name goes after --)"},
        {{"-x"}, "unknown option -x (a stage file of that name goes after --)"},
        {{"stage.map", "-"}, "unknown option - (a stage file of that name goes after --)"},
        {{"--desktop", "640x480"}, "bad value for --desktop: '640x480'"},
        {{"--desktop", "0x480x32"}, "bad value for --desktop: '0x480x32'"},
        {{"--shot", "100"}, "bad value for --shot: '100'"},
        {{"--shot", "100:"}, "bad value for --shot: '100:'"},
        {{"--modes", "640x480x16,"}, "bad value for --modes: '640x480x16,'"},
        {{"--until", "99999999999"}, "bad value for --until: '99999999999'"},
    };
    for (const Case& c : cases) {
        HeadlessOptions o;
        std::string error;
        EXPECT_FALSE(Args{c.Words}.Parse(o, error));
        EXPECT_EQ(error, c.Error);
    }
}

using VirtualClock = testing::PlatformTest;

TEST_F(VirtualClock, TimeMovesOnlyInSleepsAndWaitsWithNothingPending) {
    EXPECT_EQ(NowMs(), 0u);
    // Pumping alone costs no time.
    App().ProcessMessages();
    EXPECT_EQ(NowMs(), 0u);
    SleepMs(250);
    EXPECT_EQ(NowMs(), 250u);
    // A ten-second wait costs no real time; it ends at its deadline.
    App().WaitAndProcess(10250);
    EXPECT_EQ(NowMs(), 10250u);

    // A wait ends early at the next scripted event, and not at all while one is pending.
    Backend->ScheduleEvent(10300, Of(Kind::MouseMove));
    Backend->ScheduleEvent(10300, Of(Kind::MouseMove));
    Backend->WaitForEvent(20000);
    EXPECT_EQ(NowMs(), 10300u);
    Backend->WaitForEvent(20000);
    EXPECT_EQ(NowMs(), 10300u);
    // A deadline already passed returns at once.
    App().ProcessMessages();
    Backend->WaitForEvent(10000);
    EXPECT_EQ(NowMs(), 10300u);
    EXPECT_EQ(Backend->EventsLeft(), 0u);
}

TEST_F(VirtualClock, UntilEndsTheRunThereAfterTheDueShots) {
    // The process number in the name keeps test programs that run at the same time out of each
    // other's files.
    const fs::path dir = fs::temp_directory_path() / ("kibbo-shots-" + std::to_string(::getpid()));
    fs::create_directories(dir);
    HeadlessOptions options;
    options.UntilMs = 3000;
    // One shot inside the run, one exactly at its end and one a millisecond after it. The first
    // two must be written, the last must not.
    options.Shots = {
        {1000, (dir / "one.png").string()}, {3000, (dir / "three.png").string()}, {3001, (dir / "late.png").string()}};
    Start(options);
    App().ProcessMessages();

    StoredForm->Framebuffer().SetPixel(0, 0, RGBColor(255, 0, 0));
    SleepMs(1000);  // a shot at 1000 shows what was done at 1000: it waits for the clock to pass
    EXPECT_FALSE(fs::exists(dir / "one.png"));
    // The clock now passes 1000, and the first picture is saved with the red pixel in it.
    App().WaitAndProcess(1500);
    EXPECT_TRUE(fs::exists(dir / "one.png"));
    // Blue from here on, so the picture at 3000 must differ from the first.
    StoredForm->Framebuffer().SetPixel(0, 0, RGBColor(0, 0, 255));
    try {
        // This would last until 6500, but the run ends at 3000 in the middle of it.
        SleepMs(5000);
        ADD_FAILURE() << "the run went on past --until";
    } catch (const HeadlessEnded& end) {
        EXPECT_EQ(end.Status, 0);
    }
    EXPECT_EQ(Backend->Now(), 3000u);
    EXPECT_EQ(Backend->TraceLines().back(), "3000 exit 0");
    EXPECT_TRUE(fs::exists(dir / "three.png"));
    EXPECT_FALSE(fs::exists(dir / "late.png"));

    // A PNG of the client area, and each shows the picture of its own time.
    auto read = [](const fs::path& p) {
        // Opened as binary, since the bytes are compared one by one.
        std::ifstream in(p, std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(in), {});
    };
    const std::string one = read(dir / "one.png");
    const std::string three = read(dir / "three.png");
    // 33 bytes are the 8 of the signature and the 25 of the IHDR chunk: length, name, 13 bytes of
    // data and checksum. The indexes below stay inside them.
    ASSERT_GT(one.size(), 33u);
    EXPECT_EQ(one.substr(0, 8), "\x89PNG\r\n\x1a\n");
    EXPECT_EQ(one.substr(12, 4), "IHDR");
    // The length 8 is given because the text holds zero bytes and would otherwise end at the
    // first. Width and height are stored highest byte first: 0x0280 is 640 and 0x01E0 is 480.
    EXPECT_EQ(one.substr(16, 8), std::string("\0\0\x02\x80\0\0\x01\xe0", 8));  // 640 x 480
    EXPECT_EQ(one[24], 8);                                                     // bits per channel
    EXPECT_EQ(one[25], 2);                                                     // RGB
    EXPECT_NE(one, three);
    fs::remove_all(dir);
}

TEST_F(VirtualClock, AWaitWithoutDeadlineAndNoScriptLeftRunsToUntilThenEnds) {
    HeadlessOptions options;
    options.UntilMs = 60000;
    Start(options);
    App().ProcessMessages();
    Backend->ScheduleEvent(500, Of(Kind::MouseMove));
    // Ends at the event and also handles it, so nothing is pending when the next wait begins.
    App().WaitAndProcess(std::nullopt);
    EXPECT_EQ(NowMs(), 500u);
    // With no event left the clock runs on to the end time, and the run ends there instead of
    // waiting for ever.
    EXPECT_THROW(App().WaitAndProcess(std::nullopt), HeadlessEnded);
    EXPECT_EQ(Backend->TraceLines().back(), "60000 exit 0");
}

TEST_F(VirtualClock, BusyIdlePassesLetTimeReachTheScript) {
    int idles = 0;
    bool moved = false;
    StoredForm->OnMouseMove = [&](TShiftState, int32_t, int32_t) {
        moved = true;
        // The idle handler would keep the loop going for good, so the event has to end it.
        App().Terminate();
    };
    App().OnIdle = [&](bool& done) {
        ++idles;
        done = false;  // a polling loop that never asks to wait
    };
    Backend->ScheduleEvent(40, Of(Kind::MouseMove));
    App().Run();
    EXPECT_TRUE(moved);
    EXPECT_EQ(NowMs(), 40u);
    EXPECT_EQ(idles, 40);  // at 0 to 39; at 40 the event comes first
}

TEST_F(VirtualClock, ScriptFileAndTraceFileThroughTheProgramsBackend) {
    const fs::path dir = fs::temp_directory_path() / ("kibbo-run-" + std::to_string(::getpid()));
    fs::create_directories(dir);
    {
        // The inner block closes the file, so that its text is on disk before the backend reads
        // it.
        std::ofstream script(dir / "in.txt");
        script << "100 tap Enter\n+100 quit\n";
    }
    HeadlessOptions options;
    options.ScriptPath = (dir / "in.txt").string();
    options.TracePath = (dir / "trace.txt").string();
    auto made = CreateHeadlessBackend(options);
    ASSERT_NE(made, nullptr);
    // Kept before the pointer is moved into InstallBackend, for the checks that follow.
    auto* backend = static_cast<HeadlessBackend*>(made.get());
    backend->ExitProcessOnEnd = false;  // a test must not end the process
    // The tap counts as two events, down and up, and the quit is the third.
    EXPECT_EQ(backend->EventsLeft(), 3u);
    InstallBackend(std::move(made));
    Trace("mode", 3);
    // Returns when the key press at 100 falls due.
    backend->WaitForEvent(std::nullopt);
    EXPECT_EQ(backend->Now(), 100u);
    // Read while the backend is still running, so a trace line has to be in the file as soon as it
    // is written, not just at the end.
    std::ifstream trace(dir / "trace.txt");
    std::string line;
    std::getline(trace, line);
    EXPECT_EQ(line, "0 mode 3");

    // From here on, the ways a start can fail, each answered with a null pointer: a script that is
    // not there, a script with an unknown event, and a trace file in a folder that does not exist.
    options.ScriptPath = (dir / "missing.txt").string();
    EXPECT_EQ(CreateHeadlessBackend(options), nullptr);
    {
        std::ofstream script(dir / "bad.txt");
        script << "100 dance\n";
    }
    options.ScriptPath = (dir / "bad.txt").string();
    EXPECT_EQ(CreateHeadlessBackend(options), nullptr);
    // Without a script only the trace path can be the cause of the failure.
    options.ScriptPath.clear();
    options.TracePath = (dir / "no" / "such" / "trace.txt").string();
    EXPECT_EQ(CreateHeadlessBackend(options), nullptr);
    StoredForm.reset();
    fs::remove_all(dir);
}

TEST_F(VirtualClock, TheSimulatedDesktopAndItsModes) {
    HeadlessOptions options;
    options.Desktop = {800, 600, 16};
    Start(options);
    EXPECT_EQ(ScreenWidth(), 800);
    EXPECT_EQ(ScreenHeight(), 600);
    EXPECT_EQ(ScreenBitsPerPixel(), 16);
    // With no modes given, the desktop's own mode is the whole list, and any other is refused.
    EXPECT_EQ(ListDisplayModes(), (std::vector<DisplayMode>{{800, 600, 16}}));
    EXPECT_FALSE(TestDisplayMode({640, 480, 16}));
    // The seed is 0 unless one is given, so two runs without the option start from the same seed.
    EXPECT_EQ(Backend->RandomSeed(), 0u);
    options.Seed = 99;
    Start(options);
    EXPECT_EQ(Backend->RandomSeed(), 99u);
}

}  // namespace
}  // namespace kibbo::platform::headless
