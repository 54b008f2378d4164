#include "platform/instance_lock.h"

#include <fcntl.h>
#include <poll.h>
#include <sys/file.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "platform/system.h"
#include "platform/xdg_paths.h"

namespace kibbo::platform {
namespace {

constexpr char RaiseRequest[] = "raise\n";
constexpr char RaiseAnswer[] = "ok\n";
// How long a second start waits for the running game to answer: a game stuck in a long
// operation must not keep the second start from ending.
constexpr int AnswerWaitMs = 2000;

// The folder is a real folder (no link), this user's, and closed to everyone else; a folder of
// ours with looser rights is closed first.
bool PrivateFolder(const std::string& path, std::string& problem) {
    struct stat info {};
    if (::lstat(path.c_str(), &info) != 0) {
        problem = path + ": " + std::strerror(errno);
        return false;
    }
    if (!S_ISDIR(info.st_mode)) {
        problem = path + " is not a folder";
        return false;
    }
    if (info.st_uid != ::getuid()) {
        problem = path + " belongs to another user";
        return false;
    }
    if ((info.st_mode & 077) != 0 && ::chmod(path.c_str(), 0700) != 0) {
        problem = path + " is open to other users";
        return false;
    }
    return true;
}

std::string LockPath(std::string_view name, std::string_view extension, std::string& problem) {
    const std::string folder = LockFolder(problem);
    if (folder.empty()) return "";
    return folder + "/" + PlainFileName(name) + std::string(extension);
}

bool FillAddress(const std::string& path, sockaddr_un& address) {
    address = {};
    address.sun_family = AF_UNIX;
    if (path.empty() || path.size() >= sizeof address.sun_path) return false;
    std::memcpy(address.sun_path, path.c_str(), path.size() + 1);
    return true;
}

// Writes all of text, or gives up.
bool SendAll(int fd, const char* text, size_t size) {
    while (size > 0) {
        const ssize_t n = ::send(fd, text, size, MSG_NOSIGNAL);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return false;
        text += n;
        size -= size_t(n);
    }
    return true;
}

// Reads until a line end, the end, or waitMs with nothing.
std::string ReceiveLine(int fd, int waitMs) {
    std::string line;
    char buffer[16];
    while (line.size() < 64 && line.find('\n') == std::string::npos) {
        pollfd ready{fd, POLLIN, 0};
        if (::poll(&ready, 1, waitMs) <= 0) break;
        const ssize_t n = ::recv(fd, buffer, sizeof buffer, 0);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) break;
        line.append(buffer, size_t(n));
    }
    return line;
}

}  // namespace

std::string LockFolder(std::string& problem, const std::string& base) {
    // The user's runtime folder is private to the user already.
    if (std::string runtime = XdgRuntimeDir(); !runtime.empty()) return runtime;
    // The shared temporary folder is not: there a folder of our own is made and checked, so
    // that no other user can put a lock or a socket in our way.
    const std::string folder = base + "/kibbo-" + std::to_string(::getuid());
    if (::mkdir(folder.c_str(), 0700) != 0 && errno != EEXIST) {
        problem = folder + ": " + std::strerror(errno);
        return "";
    }
    return PrivateFolder(folder, problem) ? folder : "";
}

std::string DisplayLockName(std::string_view name) {
    std::string display;
    if (const char* wayland = std::getenv("WAYLAND_DISPLAY"); wayland && *wayland) {
        display = wayland;
    } else if (const char* x = std::getenv("DISPLAY"); x && *x) {
        display = x;
        // ":0" and ":0.0" are one display; the screen number does not make another.
        const size_t colon = display.rfind(':');
        const size_t dot = display.find('.', colon == std::string::npos ? 0 : colon);
        if (colon != std::string::npos && dot != std::string::npos) display.resize(dot);
    }
    std::string lockName(name);
    if (!display.empty()) lockName += "-" + display;
    return PlainFileName(lockName);
}

std::unique_ptr<InstanceLock> InstanceLock::TryAcquire(std::string_view name) {
    std::string problem;
    const std::string path = LockPath(name, ".lock", problem);
    auto runUnlocked = [&]() {
        std::fprintf(stderr, "kibbo: no single-instance lock: %s\n", problem.c_str());
        return std::unique_ptr<InstanceLock>(new InstanceLock(-1, ""));
    };
    if (path.empty()) return runUnlocked();
    const int fd = ::open(path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK, 0600);
    if (fd < 0) {
        problem = path + ": " + std::strerror(errno);
        return runUnlocked();
    }
    // A lock file someone else made is never used: its owner could hold it for ever.
    struct stat info {};
    if (::fstat(fd, &info) != 0 || !S_ISREG(info.st_mode) || info.st_uid != ::getuid()) {
        ::close(fd);
        problem = path + " is not a lock file of this user";
        return runUnlocked();
    }
    if (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
        ::close(fd);
        return nullptr;
    }
    std::string socketProblem;
    return std::unique_ptr<InstanceLock>(new InstanceLock(fd, LockPath(name, ".sock", socketProblem)));
}

bool InstanceLock::AskHolderToRaise(std::string_view name) {
    std::string problem;
    sockaddr_un address{};
    if (!FillAddress(LockPath(name, ".sock", problem), address)) return false;
    const int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (fd < 0) return false;
    bool answered = false;
    if (::connect(fd, reinterpret_cast<const sockaddr*>(&address), sizeof address) == 0 &&
        SendAll(fd, RaiseRequest, sizeof RaiseRequest - 1)) {
        answered = ReceiveLine(fd, AnswerWaitMs) == RaiseAnswer;
    }
    ::close(fd);
    return answered;
}

void InstanceLock::ListenForRaise(std::function<void()> onRaise) {
    sockaddr_un address{};
    if (StoredFd < 0 || Listener.joinable() || !FillAddress(SocketPath, address)) return;
    // We hold the lock, so a socket left at the name is a dead game's.
    struct stat info {};
    if (::lstat(SocketPath.c_str(), &info) == 0 && S_ISSOCK(info.st_mode)) ::unlink(SocketPath.c_str());
    ListenFd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (ListenFd < 0) return;
    if (::bind(ListenFd, reinterpret_cast<const sockaddr*>(&address), sizeof address) != 0 ||
        ::listen(ListenFd, 4) != 0 || ::pipe2(StopPipe, O_CLOEXEC) != 0) {
        ::close(ListenFd);
        ListenFd = -1;
        return;
    }
    OnRaise = std::move(onRaise);
    Listener = std::thread([this] { Serve(); });
}

void InstanceLock::Serve() {
    for (;;) {
        pollfd ready[2] = {{ListenFd, POLLIN, 0}, {StopPipe[0], POLLIN, 0}};
        if (::poll(ready, 2, -1) < 0) {
            if (errno == EINTR) continue;
            return;
        }
        if (ready[1].revents != 0) return;
        if ((ready[0].revents & POLLIN) == 0) continue;
        const int client = ::accept4(ListenFd, nullptr, nullptr, SOCK_CLOEXEC);
        if (client < 0) continue;
        // Only this user's own processes may ask.
        ucred peer{};
        socklen_t size = sizeof peer;
        const bool ours = ::getsockopt(client, SOL_SOCKET, SO_PEERCRED, &peer, &size) == 0 && peer.uid == ::getuid();
        if (ours && ReceiveLine(client, AnswerWaitMs) == RaiseRequest) {
            if (OnRaise) OnRaise();
            SendAll(client, RaiseAnswer, sizeof RaiseAnswer - 1);
        }
        ::close(client);
    }
}

// The kernel drops the lock with the last descriptor, also when the process dies. The lock file
// is left in place: removing it would let a third process lock a new file while a second still
// holds the old one. The socket goes while we still hold the lock.
InstanceLock::~InstanceLock() {
    if (Listener.joinable()) {
        const char stop = 1;
        while (::write(StopPipe[1], &stop, 1) < 0 && errno == EINTR) {
        }
        Listener.join();
    }
    if (ListenFd >= 0) {
        ::close(ListenFd);
        ::unlink(SocketPath.c_str());
    }
    for (int& end : StopPipe) {
        if (end >= 0) ::close(end);
    }
    if (StoredFd >= 0) ::close(StoredFd);
}

}  // namespace kibbo::platform
