#include "platform/system.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <array>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <random>
#include <utility>

#include "platform/application.h"
#include "platform/backend.h"
#include "platform/form.h"
#include "platform/keys.h"
#include "platform/trace.h"

namespace kibbo::platform {
namespace {

std::array<bool, Vk::Count> HeldKeys{};
std::map<int, CursorImage> CursorTable;
std::mt19937 Generator;
std::string TheProgramDir;
std::vector<std::string> TheParams;

std::string ModeText(const DisplayMode& mode) {
    return std::to_string(mode.Width) + "x" + std::to_string(mode.Height) + "x" + std::to_string(mode.BitsPerPixel);
}

bool IsDirectory(const char* path) {
    struct stat info {};
    return path && path[0] == '/' && ::stat(path, &info) == 0 && S_ISDIR(info.st_mode);
}

}  // namespace

// Lock and temporary names come from the program, but keep them to one plain file name so that
// no name can reach outside the folder it is meant for.
std::string PlainFileName(std::string_view name) {
    std::string out;
    for (char c : name) {
        const bool plain = (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '_' ||
                           c == '-' || c == '.';
        out += plain ? c : '_';
    }
    if (out.empty() || out[0] == '.') out.insert(out.begin(), '_');
    return out;
}

uint32_t NowMs() { return TheBackend().NowMs(); }

bool PlayerPresent() { return TheBackend().PlayerPresent(); }

bool ExplainReplays() { return TheBackend().ExplainReplays(); }

void SleepMs(uint32_t ms) {
    // Drawing on the window shows at once on the original platform, also while the program
    // sleeps without pumping; here the window shows what was presented, so present first.
    if (Form* form = Application::Instance().MainForm()) form->PresentIfChanged();
    TheBackend().SleepMs(ms);
}

int16_t GetKeyState(int virtualKey) {
    if (virtualKey < 0 || virtualKey >= Vk::Count) return 0;
    return HeldKeys[size_t(virtualKey)] ? int16_t(-128) : int16_t(0);
}

void SetKeyHeld(int virtualKey, bool held) {
    if (virtualKey < 0 || virtualKey >= Vk::Count) return;
    HeldKeys[size_t(virtualKey)] = held;
}

void ReleaseAllKeys() { HeldKeys.fill(false); }

int32_t ScreenWidth() { return TheBackend().Desktop().Width; }
int32_t ScreenHeight() { return TheBackend().Desktop().Height; }
int32_t ScreenBitsPerPixel() { return TheBackend().Desktop().BitsPerPixel; }

void SetScreenCursor(int number, CursorImage image) { CursorTable[number] = std::move(image); }

const CursorImage* ScreenCursor(int number) {
    auto it = CursorTable.find(number);
    return it == CursorTable.end() ? nullptr : &it->second;
}

void SetCursorPos(int32_t screenX, int32_t screenY) { TheBackend().SetCursorPos(screenX, screenY); }

std::vector<DisplayMode> ListDisplayModes() { return TheBackend().ListDisplayModes(); }

bool TestDisplayMode(const DisplayMode& mode) { return TheBackend().TestDisplayMode(mode); }

bool SwitchDisplayMode(const DisplayMode& mode) {
    if (!TheBackend().SwitchDisplayMode(mode)) return false;
    Trace("display", ModeText(mode));
    return true;
}

bool RestoreDisplayMode() {
    if (!TheBackend().RestoreDisplayMode()) return false;
    Trace("display", ModeText(TheBackend().Desktop()));
    return true;
}

void MessageBox(std::string_view text, std::string_view caption) {
    // One trace line per box: line breaks are written as the two characters \r.
    std::string traced;
    for (size_t i = 0; i < text.size(); ++i) {
        const char c = text[i];
        if (c == '\r' || c == '\n') {
            traced += "\\r";
            if (c == '\r' && i + 1 < text.size() && text[i + 1] == '\n') ++i;
        } else {
            traced += c;
        }
    }
    TraceText("msgbox", traced);
    TheBackend().ShowMessageBox(caption, text);
}

std::string MakeTempFile(std::string_view dir, std::string_view prefix) {
    std::string path;
    const int fd = CreateTempFile(dir, prefix, path);
    if (fd < 0) return "";
    ::close(fd);
    return path;
}

bool IsTempFileName(std::string_view name, std::string_view prefix) {
    const std::string head = PlainFileName(prefix.substr(0, 3));
    if (name.size() != head.size() + 8 || name.substr(0, head.size()) != head) return false;
    if (name.substr(head.size() + 4) != ".tmp") return false;
    for (char c : name.substr(head.size(), 4)) {
        if (!((c >= '0' && c <= '9') || (c >= 'A' && c <= 'F'))) return false;
    }
    return true;
}

int CreateTempFile(std::string_view dir, std::string_view prefix, std::string& created) {
    std::string folder(dir);
    if (folder.empty()) {
        const char* tmp = std::getenv("TMPDIR");
        folder = IsDirectory(tmp) ? tmp : "/tmp";
    }
    if (folder.back() != '/') folder += '/';
    // Like the platform's names: up to three characters of the prefix, four hex digits, ".tmp";
    // the number counts on from a start of its own until a name is free.
    const std::string head = PlainFileName(prefix.substr(0, 3));
    static uint32_t next = uint32_t(::getpid()) * 2654435761u;
    for (int attempt = 0; attempt < 0x10000; ++attempt) {
        const uint32_t unique = next++ & 0xFFFF;
        char digits[8];
        std::snprintf(digits, sizeof digits, "%04X", unsigned(unique));
        const std::string path = folder + head + digits + ".tmp";
        // Ordinary permissions (the umask decides): a temporary file may become the user's own
        // file by a rename, as a test play's recording does. O_EXCL keeps it safe to create.
        const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC | O_NOFOLLOW, 0666);
        if (fd >= 0) {
            created = path;
            return fd;
        }
        if (errno != EEXIST) return -1;
    }
    errno = EEXIST;
    return -1;
}

void SeedRandom(uint32_t seed) { Generator.seed(seed); }

int32_t RandomInt(int32_t range) {
    if (range <= 0) return 0;
    // The high part of a 32 x 32 bit product: uniform enough, and the same on every machine.
    return int32_t((uint64_t(Generator()) * uint64_t(range)) >> 32);
}

void SetProgramDir(std::string dir) {
    if (!dir.empty() && dir.back() != '/') dir += '/';
    TheProgramDir = std::move(dir);
}

const std::string& ProgramDir() { return TheProgramDir; }

void SetParams(std::vector<std::string> params) { TheParams = std::move(params); }

const std::vector<std::string>& Params() { return TheParams; }

}  // namespace kibbo::platform
