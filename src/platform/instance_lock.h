#pragma once
// The single-instance lock: one game at a time per user and display. The lock is a file locked
// with flock in a folder only this user can write ($XDG_RUNTIME_DIR, else /tmp/kibbo-UID made
// 0700 and checked to be ours and no link). Beside it the holder listens on a socket, so a
// second start can ask it to raise its window before it ends.
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <thread>

namespace kibbo::platform {

// The folder of this user's locks, made if need be; "" with the reason in problem when there is
// none that is safe. base: the shared folder under which the per-user one is made when there is
// no runtime folder ("/tmp"; tests give their own).
std::string LockFolder(std::string& problem, const std::string& base = "/tmp");

// The lock name of the game on the display this process would open its window on: name plus
// the display ($WAYLAND_DISPLAY, else $DISPLAY without its screen number), so that games on two
// displays of one user do not stand in each other's way.
std::string DisplayLockName(std::string_view name);

class InstanceLock {
public:
    // nullptr when another process holds the name. When no lock can be taken safely at all (no
    // folder of our own, a lock file that is not ours) that is no proof of another game: the
    // reason goes to standard error and an empty lock is answered, so the game runs.
    static std::unique_ptr<InstanceLock> TryAcquire(std::string_view name);
    // Asks the holder of name to raise its window; true when it answered within a moment.
    static bool AskHolderToRaise(std::string_view name);

    // From now on each request of a later start calls onRaise, on a thread of the lock's own;
    // the request is answered once onRaise has returned.
    void ListenForRaise(std::function<void()> onRaise);

    ~InstanceLock();
    InstanceLock(const InstanceLock&) = delete;
    InstanceLock& operator=(const InstanceLock&) = delete;

private:
    InstanceLock(int fd, std::string socketPath) : StoredFd(fd), SocketPath(std::move(socketPath)) {}
    void Serve();

    int StoredFd = -1;
    std::string SocketPath;
    int ListenFd = -1;
    int StopPipe[2] = {-1, -1};
    std::function<void()> OnRaise;
    std::thread Listener;
};

}  // namespace kibbo::platform
