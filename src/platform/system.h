#pragma once
// Small services of the platform that are not the window: held keys, the screen and its cursor
// table, display modes, message boxes, the single-instance lock, temporary file names, the
// shared random generator, the clock.
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/display_types.h"
#include "base/types.h"

namespace kibbo::platform {

// Clock and sleep of the backend in use.
uint32_t NowMs();
void SleepMs(uint32_t ms);

// False when no one is at the machine to close the window (the headless runner).
bool PlayerPresent();
// True when a replay's verdict should be explained in the trace (the headless runner's --why).
bool ExplainReplays();

// Per-key held state, kept from the key events the application has dispatched.
// High bit set (negative) while the key is held, as GetKeyState answers.
int16_t GetKeyState(int virtualKey);
void SetKeyHeld(int virtualKey, bool held);  // used by the application's dispatch
void ReleaseAllKeys();                       // on deactivation

// The screen: desktop size in game pixels and colour depth.
int32_t ScreenWidth();
int32_t ScreenHeight();
int32_t ScreenBitsPerPixel();
// The screen's cursor table. Number 0 is the default arrow and -11 the hourglass.
void SetScreenCursor(int number, CursorImage image);
const CursorImage* ScreenCursor(int number);  // nullptr when none
void SetCursorPos(int32_t screenX, int32_t screenY);

std::vector<DisplayMode> ListDisplayModes();
bool TestDisplayMode(const DisplayMode& mode);
bool SwitchDisplayMode(const DisplayMode& mode);
bool RestoreDisplayMode();

// A modal message box with one OK button; "\r" separates lines. Traced as "msgbox TEXT".
void MessageBox(std::string_view text, std::string_view caption);

// A name made from the program's own words that is one plain file name: letters, digits, '_',
// '-' and '.', never starting with '.'; anything else becomes '_'.
std::string PlainFileName(std::string_view name);

// Creates a new empty file with a unique name in dir ("" for the system's temporary folder)
// and answers its path; "" on failure.
std::string MakeTempFile(std::string_view dir, std::string_view prefix);
// The same, left open for writing: the descriptor (the caller closes it) and the path in path;
// -1 with errno set on failure. The name is fresh: never an existing file or a link.
int CreateTempFile(std::string_view dir, std::string_view prefix, std::string& path);
// Whether a file name is one that MakeTempFile gives for this prefix (PPPxxxx.tmp).
bool IsTempFileName(std::string_view name, std::string_view prefix);

// The one uniform generator of the program.
void SeedRandom(uint32_t seed);
// 0 <= result < range; 0 when range <= 0.
int32_t RandomInt(int32_t range);

// The program's folder with a trailing '/'; set by the entry.
void SetProgramDir(std::string dir);
const std::string& ProgramDir();
// The program's command line parameters (without the program name).
void SetParams(std::vector<std::string> params);
const std::vector<std::string>& Params();

}  // namespace kibbo::platform
