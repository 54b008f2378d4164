#include "shell/program.h"

#include <cstdio>
#include <filesystem>
#include <system_error>

#include "music/bgm.h"
#include "platform/application.h"
#include "platform/backend.h"
#include "platform/builtin_resources.h"
#include "platform/instance_lock.h"
#include "platform/system.h"
#include "platform/trace.h"
#include "rules/stage.h"
#include "runtime/display.h"
#include "runtime/files.h"
#include "runtime/runtime.h"
#include "runtime/wave_sounds.h"
#include "shell/command_line.h"
#include "shell/game_form.h"
#include "shell/shell_state.h"
#include "shell/texts.h"
#include "runtime/runtime_state.h"

namespace kibbo {

std::unique_ptr<TQAF> Archive;
std::unique_ptr<platform::Module> MusicModule;

std::string ExecutableDir() {
    std::error_code error;
    auto exe = std::filesystem::read_symlink("/proc/self/exe", error);
    if (error) return "./";
    std::string dir = exe.parent_path().string();
    if (dir.empty() || dir.back() != '/') dir += '/';
    return dir;
}

#ifndef KIBBO_DATA_FROM_PROGRAM
#define KIBBO_DATA_FROM_PROGRAM "../share/games/kibbo/"
#endif

std::string ContentDir(const std::string& executableDir) {
    std::error_code error;
    if (std::filesystem::is_regular_file(executableDir + "KIBBO.QAF", error)) return executableDir;
    const std::filesystem::path installed =
        (std::filesystem::path(executableDir) / KIBBO_DATA_FROM_PROGRAM).lexically_normal();
    if (std::filesystem::is_regular_file(installed / "KIBBO.QAF", error)) {
        std::string dir = installed.string();
        if (dir.empty() || dir.back() != '/') dir += '/';
        return dir;
    }
    return executableDir;
}

namespace {

// The archive is needed from the first moment (the rules read stage data at window creation),
// so a missing one is told to the player at once instead of failing later in odd ways.
bool ContentReadable(const TQAF& archive, const std::string& dir) {
    if (!archive.IsOpen()) {
        platform::MessageBox(MissingArchiveText(dir), "Kibbo");
        return false;
    }
    // An archive with no entries used to start to a black title reading "Ver.0 1stgs.".
    if (archive.EntryCount() == 0) {
        platform::MessageBox(EmptyArchiveText(dir), "Kibbo");
        return false;
    }
    return true;
}

int RunStarted(const std::vector<std::string>& params) {
    // A replay nobody watches whose recording is missing, a folder or a pipe would fall back to
    // the title and play the attract loop for ever: the verifier says so and fails instead. With
    // a player the title is shown, as it always was.
    if (params.size() == 2 && !platform::PlayerPresent() && !IsPlainFile(params[1])) {
        platform::MessageBox(UnreadableRecordingText(params[1]), "Kibbo");
        return 1;
    }
    // 2. This unit: the song module, the archive, the random seed.
    MusicModule = platform::LoadModule(ProgramDir() + "MDAT.DLL");
    Archive = std::make_unique<TQAF>(ProgramDir() + "KIBBO.QAF");
    platform::SeedRandom(platform::TheBackend().RandomSeed());

    // 3. The colour check.
    if (Runtime().DisplayInfo.Modes[0].BitsPerPixel < 9) {
        platform::MessageBox(LowColourText(), "Kibbo");
        return 1;
    }
    if (!ContentReadable(*Archive, ProgramDir())) return 1;

    // 4. One game at a time per user and display. A second start asks the running game to
    // show itself and says why it ends. A run with no player at it (a replay being verified)
    // shows no window and may run beside the game; it takes no lock.
    std::unique_ptr<platform::InstanceLock> lock;
    if (platform::PlayerPresent()) {
        const std::string lockName = platform::DisplayLockName("VELMOR_KIBBO");
        lock = platform::InstanceLock::TryAcquire(lockName);
        if (!lock) {
            platform::InstanceLock::AskHolderToRaise(lockName);
            std::fputs("Kibbo is already running\n", stderr);
            return ExitStatus::AlreadyRunning;
        }
        lock->ListenForRaise([] { platform::TheBackend().RaiseWindowSoon(); });
    }

    // Without a display nothing of the game can be seen: say so before the window's second of
    // start-up and the fade-out of its end.
    if (const std::string problem = platform::TheBackend().WindowProblem(); !problem.empty()) {
        std::fprintf(stderr, "kibbo: cannot open a window: %s\n", problem.c_str());
        return ExitStatus::Failure;
    }

    // 5. The window and the message loop.
    auto& application = platform::Application::Instance();
    application.Title = std::string(ProgramTitle);
    int status = ExitStatus::Success;
    {
        std::unique_ptr<TGame> game;
        try {
            game = std::make_unique<TGame>(params);
            // A window that cannot open has said why; the game still ends its ordinary way.
            if (!game->Show()) status = ExitStatus::Failure;
            application.Run();
        } catch (const ProgramHalt& halt) {
            if (status == ExitStatus::Success) status = halt.Status;
        }
        // Save data that were refused end the program after their message: not a success.
        if (status == 0 && game && game->Stage && !game->Stage->HistoryLoaded) status = 1;
        game.reset();  // FormDestroy: the rules write the save data here
    }
    return status;
}

}  // namespace

int RunGame(const std::vector<std::string>& params, const std::string& programDir) {
    platform::RegisterBuiltInResources();
    platform::SetParams(params);
    // 1. Runtime services (they record the program folder).
    StartRuntime(programDir);
    OpenSound();
    ReadMidiDeviceCount();
    int status = 0;
    try {
        status = RunStarted(params);
    } catch (const ProgramHalt& halt) {
        status = halt.Status;
    }
    // Shutdown after the window: the archive and the module, then the runtime services.
    Archive.reset();
    MusicModule.reset();
    CloseSound();
    EndRuntime();
    return status;
}

int RunProgram(const std::vector<std::string>& params, const std::string& programDir) {
    const int status = RunGame(params, programDir);
    platform::Trace("exit", status);
    platform::TheBackend().Exiting(status);
    return status;
}

}  // namespace kibbo
