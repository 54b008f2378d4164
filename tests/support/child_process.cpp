/*
 * Runs a program in a forked child and hands back its exit status with everything it wrote. Output
 * goes through two files in a temporary folder instead of pipes, so a child that prints a lot
 * cannot block on a full pipe while the parent waits. The parent reads those files only after the
 * child has ended.
 */
#include "support/child_process.h"

#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>

#include "content/fixtures.h"
#include "shell/program.h"

namespace kibbo::testing {
namespace {

// A file that cannot be opened gives an empty string, so a child that failed before creating its
// outputs shows no text and no error here.
std::string ReadAll(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream out;
    out << in.rdbuf();
    return out.str();
}

}  // namespace

std::string BuiltProgram(const std::string& name) { return ExecutableDir() + name; }

ChildRun RunChild(const std::string& program, const std::vector<std::string>& args, const ChildOptions& options) {
    content::TempDir output("kibbo-child");
    const std::string outPath = output.File("out");
    const std::string errPath = output.File("err");
    // Empties the stdio buffers first; otherwise the child would start with a copy of text still
    // pending in the parent.
    std::fflush(nullptr);
    const pid_t pid = ::fork();
    if (pid == 0) {
        const int in = ::open("/dev/null", O_RDONLY);
        const int out = ::open(outPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0666);
        const int err = ::open(errPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0666);
        // Failures before the exec leave through _exit, which skips the exit handlers and stdio
        // flushing copied from the test process. Each setup step has its own status, from 123 to
        // 127.
        if (in < 0 || out < 0 || err < 0) ::_exit(126);
        ::dup2(in, 0);
        ::dup2(out, 1);
        ::dup2(err, 2);
        for (const auto& [name, value] : options.Env) {
            if (value.empty()) {
                ::unsetenv(name.c_str());
            } else {
                ::setenv(name.c_str(), value.c_str(), 1);
            }
        }
        // Comes before the exec, so a relative program path is looked up from the new folder.
        if (!options.Folder.empty() && ::chdir(options.Folder.c_str()) != 0) ::_exit(124);
        // The other user may open its own output again (a trace to /dev/stdout).
        if (options.User && (::fchown(out, options.User->first, options.User->second) != 0 ||
                             ::fchown(err, options.User->first, options.User->second) != 0)) {
            ::_exit(123);
        }
        // The group changes first: once the user id is no longer root's, setgid would be refused.
        if (options.User && (::setgid(options.User->second) != 0 || ::setuid(options.User->first) != 0)) ::_exit(125);
        std::vector<char*> argv{const_cast<char*>(program.c_str())};
        for (const std::string& arg : args) argv.push_back(const_cast<char*>(arg.c_str()));
        argv.push_back(nullptr);
        ::execv(program.c_str(), argv.data());
        ::_exit(127);
    }
    ChildRun run;
    int status = 0;
    // A failed fork or a child killed by a signal keeps the initial -1.
    if (pid > 0 && ::waitpid(pid, &status, 0) == pid && WIFEXITED(status)) run.Status = WEXITSTATUS(status);
    run.Out = ReadAll(outPath);
    run.Err = ReadAll(errPath);
    return run;
}

}  // namespace kibbo::testing
