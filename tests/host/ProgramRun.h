// Programs of the build run as a user runs them (no shell): to their end with both output streams
// collected, or in the background with a deadline that turns a hang into a failure.
#pragma once

#include <string>
#include <sys/types.h>
#include <vector>

namespace hosttest {

const std::string kBin = ORV_BINARY_DIR;               // the build folder
const std::string kOut = kBin + "/test-out/ffgl-host";  // where the runs write

struct ProgramRun {
    int status = -1;  // the exit status; -1 when it did not exit by itself
    std::string out, err;
};

std::string readFile(const std::string& path);
size_t count(const std::string& text, const std::string& what);

// Runs `args` (args[0] a path or a program on the PATH) with `environment` added to this
// process's, for at most `seconds`.
ProgramRun runCommand(std::vector<std::string> args, const std::vector<std::string>& environment = {},
                      double seconds = 120);
// Runs a program of the build folder.
ProgramRun runProgram(const std::string& program, std::vector<std::string> args);
inline ProgramRun runHost(std::vector<std::string> args) { return runProgram("ffgl-host", std::move(args)); }

// A program started in the background, its output streams into files; ended (SIGTERM, then
// SIGKILL) when still running at destruction.
class Background {
public:
    Background(std::vector<std::string> args, const std::vector<std::string>& environment, const std::string& name);
    ~Background();
    Background(const Background&) = delete;
    Background& operator=(const Background&) = delete;
    pid_t pid() const { return pid_; }
    // Waits at most `seconds` for it to end; its exit status, or -1 when it did not end by itself.
    int wait(double seconds);
    std::string err() const { return readFile(errPath_); }

private:
    pid_t pid_ = -1;
    std::string errPath_;
};

}  // namespace hosttest
