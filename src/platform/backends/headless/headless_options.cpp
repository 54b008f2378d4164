// The command line of kibbo-headless.
#include <charconv>
#include <string>

#include "platform/backends/headless/headless_backend.h"

namespace kibbo::platform::headless {
namespace {

// from_chars stops at the first character that is no digit, so the check against end is what
// rejects "12ms". A sign and a number beyond 32 bits fail too. The value may have been written
// even when the result is false.
bool ParseUint(std::string_view text, uint32_t& value) {
    if (text.empty()) return false;
    const char* end = text.data() + text.size();
    auto [ptr, ec] = std::from_chars(text.data(), end, value);
    return ec == std::errc() && ptr == end;
}

}  // namespace

const char* HeadlessUsage() {
    return "usage: kibbo-headless [options] [--] [stage-file [recording]]\n"
           "  --dir DIR          the program folder (default: the binary's folder)\n"
           "  --script FILE      timed input: lines 'TIME EVENT ARGS', TIME in virtual ms or +MS\n"
           "  --seed N           seed of the random generator (default 0)\n"
           "  --until MS         stop at that virtual time with status 0\n"
           "  --shot MS:FILE     save the client area as PNG at that virtual time (repeatable)\n"
           "  --trace FILE       write the trace of what the game did\n"
           "  --desktop WxHxBPP  the simulated desktop (default 1920x1080x32)\n"
           "  --modes LIST       display modes the system lists, e.g. 640x480x16,640x480x32\n"
           "                     (default: only the desktop's own mode)\n"
           "  --why              after a replayed recording's verdict, where it goes wrong\n"
           "  --help, --version  this text, the version\n"
           "  --settings FILE    read the settings from FILE (default: none, only KIBBO_* variables)\n"
           "script events: key NAME down|up, tap NAME, move X Y, press left|right X Y,\n"
           "  release left|right X Y, click X Y (released 30 ms later), menu NAME, pad BUTTON down|up,\n"
           "  axis NAME VALUE, shot FILE, quit\n";
}

// Works on a fresh set of defaults and replaces the caller's options at the very end, so a failed
// parse leaves them as they were, and a successful one keeps nothing they held before.
bool ParseHeadlessOptions(int argc, char** argv, HeadlessOptions& options, std::string& error) {
    HeadlessOptions parsed;
    int i = 1;
    // Every argument before `--` that starts with '-' is an option; the others are the game's.
    for (; i < argc; ++i) {
        std::string arg = argv[i];
        if (arg == "--") {
            ++i;
            break;
        }
        if (arg == "-h" || arg == "--help") {
            // Parsing goes on after --help and --version, so a bad option later on the line is
            // still an error.
            parsed.Help = true;
            continue;
        }
        if (arg == "--version") {
            parsed.Version = true;
            continue;
        }
        // The empty argument is tested first because arg[0] is meaningless for it; it is passed on
        // as a game parameter.
        if (arg.empty() || arg[0] != '-') {
            parsed.GameParams.push_back(arg);
            continue;
        }
        if (arg == "--why") {
            parsed.ExplainReplays = true;
            continue;
        }
        std::string value;
        bool haveValue = false;
        // Splits at the first '=', so "--dir=a=b" has the value "a=b". An explicit empty value as
        // in "--seed=" still counts as given, and the next argument is not used up in its place.
        // Options without a value were matched whole above, so "--why=1" ends as an unknown
        // option.
        if (const size_t eq = arg.find('='); arg.rfind("--", 0) == 0 && eq != std::string::npos) {
            value = arg.substr(eq + 1);
            arg.resize(eq);
            haveValue = true;
        }
        // An option that takes a value needs an entry here as well as a branch below: without the
        // entry it is refused as unknown, without the branch its value is silently dropped.
        static const char* const Known[] = {"--dir",   "--script",  "--seed",  "--until",   "--shot",
                                            "--trace", "--desktop", "--modes", "--settings"};
        bool known = false;
        for (const char* name : Known) known = known || arg == name;
        if (!known) {
            error = "unknown option " + arg + " (a stage file of that name goes after --)";
            return false;
        }
        if (!haveValue) {
            if (i + 1 >= argc) {
                error = arg + " needs a value";
                return false;
            }
            // The next argument is taken whatever it looks like: "--script --why" reads a script
            // named "--why".
            value = argv[++i];
        }
        // By now arg has lost any "=value" part, so the message names the bare option. Returning
        // false lets callers write "return bad()".
        auto bad = [&]() {
            error = "bad value for " + arg + ": '" + value + "'";
            return false;
        };
        if (arg == "--dir") {
            if (value.empty()) return bad();
            // ProgramDir promises a trailing slash, which lets file names be appended directly.
            if (value.back() != '/') value += '/';
            parsed.ProgramDir = value;
        } else if (arg == "--script") {
            if (value.empty()) return bad();
            parsed.ScriptPath = value;
        } else if (arg == "--seed") {
            if (!ParseUint(value, parsed.Seed)) return bad();
        } else if (arg == "--until") {
            // Parsed into a local first because UntilMs is optional: "--until 0" sets a limit of
            // zero, which differs from having none.
            uint32_t until = 0;
            if (!ParseUint(value, until)) return bad();
            parsed.UntilMs = until;
        } else if (arg == "--shot") {
            // The first colon separates time and file, so "1500:a:b.png" is the file "a:b.png" at
            // 1500. A missing time or file name is refused.
            const size_t colon = value.find(':');
            uint32_t at = 0;
            if (colon == std::string::npos || !ParseUint(std::string_view(value).substr(0, colon), at) ||
                colon + 1 == value.size()) {
                return bad();
            }
            // Repeated shots add up, in contrast to options such as --seed or --desktop, where the
            // last one given wins.
            parsed.Shots.emplace_back(at, value.substr(colon + 1));
        } else if (arg == "--trace") {
            if (value.empty()) return bad();
            parsed.TracePath = value;
        } else if (arg == "--desktop") {
            if (!ParseDisplayMode(value, parsed.Desktop)) return bad();
        } else if (arg == "--settings") {
            if (value.empty()) return bad();
            parsed.SettingsPath = value;
        } else if (arg == "--modes") {
            if (!ParseDisplayModes(value, parsed.Modes)) return bad();
        }
    }
    // What follows "--" goes to the game unexamined, after the parameters already collected, even
    // when it starts with a dash.
    for (; i < argc; ++i) parsed.GameParams.emplace_back(argv[i]);
    options = std::move(parsed);
    return true;
}

}  // namespace kibbo::platform::headless
