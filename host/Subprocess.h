// Programs the host runs (ffmpeg, ffprobe) without a shell: each argument is passed as it is, so
// no path or name a user gives can change what the command does.
#pragma once

#include <cstdio>
#include <string>
#include <sys/types.h>
#include <vector>

namespace host {

// Whether a program of that name is on the PATH.
bool commandExists(const char* name);

// A running program with one end of a pipe to it: its standard output (reading) or its standard
// input (writing). Its standard error stays the host's unless it is sent to a file.
class Subprocess {
public:
    Subprocess() = default;
    // Starts args[0] (looked up on the PATH) with `args`, its standard error into `errorLog`
    // when one is named. Throws Failure when it cannot start.
    Subprocess(const std::vector<std::string>& args, bool readFromChild, const std::string& errorLog = "");
    // Stops a program still running (SIGTERM) and waits for it.
    ~Subprocess();
    Subprocess(Subprocess&& other) noexcept;
    Subprocess& operator=(Subprocess&& other) noexcept;

    bool running() const { return pid_ > 0; }
    std::FILE* stream() const { return stream_; }
    // Closes the pipe, waits for the program and gives its exit status (-1 when it did not exit).
    int finish();
    // Ends the program now (SIGTERM) and waits for it.
    void stop();

private:
    pid_t pid_ = -1;
    std::FILE* stream_ = nullptr;
};

// Runs a program to its end and gives what it printed. Throws Failure when it fails.
std::string captureOutput(const std::vector<std::string>& args);

}  // namespace host
