#pragma once
// Running one of the built programs as a real child process: its arguments, the environment it
// gets on top of ours, optionally another user's ids, and afterwards its status and what it
// printed.
#include <sys/types.h>

#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace kibbo::testing {

struct ChildRun {
    int Status = -1;  // the exit status; -1 when it did not exit normally
    std::string Out;
    std::string Err;
};

struct ChildOptions {
    std::vector<std::pair<std::string, std::string>> Env;  // set (an empty value unsets)
    std::optional<std::pair<uid_t, gid_t>> User;           // run as this user (needs root)
    std::string Folder;                                    // the working folder ("" ours)
};

// program: a path; the child's standard input is /dev/null.
ChildRun RunChild(const std::string& program, const std::vector<std::string>& args, const ChildOptions& options = {});

// A program built beside the test programs.
std::string BuiltProgram(const std::string& name);

}  // namespace kibbo::testing
