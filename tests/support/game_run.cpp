/*
 * Plays one scripted session of the whole program inside the test process and turns what the
 * backend recorded into a GameRun that tests can query. RunGame copies the options, installs a
 * fresh backend, applies the settings, runs the program and then collects trace, last frame and
 * end time. The backend, the application object, the settings and the key bindings are
 * process-wide, so runs in one process must follow one another, never overlap.
 */
#include "support/game_run.h"

#include <cstdlib>
#include <memory>
#include <sstream>
#include <stdexcept>

#include "platform/input_bindings.h"
#include "platform/settings.h"
#include "platform/application.h"
#include "platform/backend.h"
#include "platform/backends/headless/headless_backend.h"
#include "platform/builtin_resources.h"
#include "platform/system.h"
#include "runtime/runtime.h"
#include "shell/program.h"
#include "shell/shell_state.h"

namespace kibbo::testing {

namespace headless = platform::headless;

namespace {

// Splits a trace line into time, event and the untouched rest: "120 studio saved a b" gives At
// 120, Event "studio" and Args "saved a b".
TraceLine ParseLine(const std::string& text) {
    TraceLine line;
    std::istringstream in(text);
    in >> line.At >> line.Event;
    std::getline(in, line.Args);
    // Takes off only the separating space; further leading spaces belong to the arguments and
    // count in exact comparisons.
    if (!line.Args.empty() && line.Args.front() == ' ') line.Args.erase(0, 1);
    return line;
}

}  // namespace

std::vector<std::string> GameRun::Args(std::string_view event) const {
    std::vector<std::string> out;
    for (const TraceLine& line : Trace)
        if (line.Event == event) out.push_back(line.Args);
    return out;
}

std::vector<TraceLine> GameRun::Lines(std::string_view event) const {
    std::vector<TraceLine> out;
    for (const TraceLine& line : Trace)
        if (line.Event == event) out.push_back(line);
    return out;
}

bool GameRun::Has(std::string_view event, std::string_view args) const { return First(event, args) != nullptr; }

// The pointer leads into Trace, so it is valid only while this GameRun lives and its Trace is not
// changed.
const TraceLine* GameRun::First(std::string_view event, std::string_view args) const {
    for (const TraceLine& line : Trace)
        if (line.Event == event && line.Args == args) return &line;
    return nullptr;
}

std::string GameRun::Text() const {
    std::string out;
    for (const TraceLine& line : Trace) out += std::to_string(line.At) + " " + line.Event + " " + line.Args + "\n";
    return out;
}

GameRun RunGame(const std::string& programDir, const GameRunOptions& options) {
    headless::HeadlessOptions o;
    o.ProgramDir = programDir;
    o.Seed = options.Seed;
    o.UntilMs = options.UntilMs;
    o.Shots = options.Shots;
    o.GameParams = options.Params;
    o.Desktop = options.Desktop;
    o.Modes = options.Modes;
    o.PlayerPresent = options.PlayerPresent;
    o.ExplainReplays = options.ExplainReplays;
    o.KeepTrace = options.KeepTrace;
    o.WatchEveryMs = options.WatchEveryMs;
    o.Watch = options.Watch;
    std::vector<headless::ScriptEvent> events;
    std::string error;
    // A bad script throws before any global state has been touched.
    if (!headless::ParseScript(options.Script, events, error)) throw std::invalid_argument("script: " + error);

    auto backend = std::make_unique<headless::HeadlessBackend>(o);
    backend->ExitProcessOnEnd = false;
    backend->ScheduleScript(events);
    // Taken before the move, since the local pointer is empty afterwards; the results are read
    // through this reference once the run is over.
    headless::HeadlessBackend& raw = *backend;
    platform::InstallBackend(std::move(backend));
    platform::Application::Instance().Reset();
    platform::ReleaseAllKeys();
    // The single-instance lock lives in the runtime folder: one of the run's own lets test
    // programs run side by side.
    ::setenv("XDG_RUNTIME_DIR", programDir.c_str(), 1);

    // RunProgram registers them too; asking here keeps the test programs' own definition linked
    // (the program's resources are a library the game programs link, the tests do not).
    platform::RegisterBuiltInResources();

    std::vector<std::string> warnings;
    const platform::Settings settings = platform::ParseSettings(options.Settings, "kibbo.ini", nullptr, warnings);
    // A single warning fails the run, so a mistyped setting cannot quietly leave a test running on
    // defaults.
    if (!warnings.empty()) throw std::invalid_argument("settings: " + warnings.front());
    platform::SetCurrentSettings(settings);
    platform::InputTranslator::Instance().SetBindings(settings.Bindings);
    // A destructor restores the defaults on every way out, including an exception other than
    // HeadlessEnded leaving RunProgram, so the next run does not inherit these settings.
    struct DefaultsAfter {
        ~DefaultsAfter() {
            platform::SetCurrentSettings(platform::Settings{});
            platform::InputTranslator::Instance().Disable();
        }
    } defaultsAfter;

    GameRun run;
    try {
        run.Status = RunProgram(options.Params, programDir);
    } catch (const headless::HeadlessEnded& ended) {
        // The run stopped inside the game; the shutdown it did not reach.
        run.Status = ended.Status;
        // Stays false when RunProgram returns by itself, which lets a test tell a normal exit from
        // a run cut off by the backend.
        run.ReachedEnd = true;
        // The global archive and music objects are released while the runtime is still up, and
        // only then is it ended.
        Archive.reset();
        MusicModule.reset();
        EndRuntime();
    }
    for (const std::string& text : raw.TraceLines()) run.Trace.push_back(ParseLine(text));
    run.LastFrame = raw.LastFrame();
    run.EndMs = raw.Now();
    run.WindowPosition = raw.WindowPosition();
    platform::Application::Instance().Reset();
    return run;
}

}  // namespace kibbo::testing
