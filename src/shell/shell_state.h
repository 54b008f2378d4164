#pragma once
// What the shell's unit owns for the whole run: the content archive and the song module,
// opened before the window exists and released after it is gone.
#include <memory>

#include "archive/qaf.h"
#include "platform/module_resources.h"

namespace kibbo {

// The one content archive; null before start-up and after shutdown.
extern std::unique_ptr<TQAF> Archive;
// MDAT.DLL; null when it could not be loaded (songs are then looked for as files).
extern std::unique_ptr<platform::Module> MusicModule;

// Thrown to end the program at once from inside any loop (Alt+F4): the stack unwinds to the
// entry, which then runs the ordinary shutdown, so the save data are still written.
struct ProgramHalt {
    int Status = 0;
};

}  // namespace kibbo
