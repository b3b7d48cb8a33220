// Running programs from tests: a shell command line with its output and exit
// code, and whether a program is on the PATH.
#pragma once

#include <string>

namespace test_support {

struct Outcome {
    int code = -1;  // the exit code; -1 when the command did not exit normally
    std::string out;
};

// Runs a shell command line: its stdout, and its stderr too unless told otherwise.
Outcome Run(const std::string& commandLine, bool withStderr = true);
// Whether an executable of this name is on the PATH.
bool HasProgram(const std::string& name);
// The command line's text for one argument, quoted for the shell.
std::string Quoted(const std::string& argument);

}  // namespace test_support
