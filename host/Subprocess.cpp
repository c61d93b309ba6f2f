/*
 * Starts programs with posix_spawnp and ties one pipe end to a stdio stream. A Subprocess owns
 * both the process id and the stream: moving hands them over, and finish or stop releases them,
 * with the destructor calling stop. A caller that wants the exit status therefore has to call
 * finish before the object goes.
 */
#include "host/Subprocess.h"

#include "host/Failure.h"

#include <csignal>
#include <fcntl.h>
#include <cstdlib>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

extern char** environ;

namespace host {

bool commandExists(const char* name) {
    const char* path = std::getenv("PATH");
    std::string dirs = path ? path : "/usr/bin:/bin";
    size_t start = 0;
    // For "/usr/bin:/bin" (13 characters) start runs 0, 9, 14, and 14 ends the loop.
    while (start <= dirs.size()) {
        size_t end = dirs.find(':', start);
        if (end == std::string::npos) end = dirs.size();
        std::string candidate = dirs.substr(start, end - start) + "/" + name;
        if (access(candidate.c_str(), X_OK) == 0) return true;
        start = end + 1;
    }
    return false;
}

Subprocess::Subprocess(const std::vector<std::string>& args, bool readFromChild, const std::string& errorLog) {
    int fds[2];
    // Close-on-exec, so that no other program the host starts holds this pipe open.
    if (pipe2(fds, O_CLOEXEC) != 0) throw Failure("pipe failed");
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    // The duplicate made by dup2 does not inherit close-on-exec, so the child keeps it as its
    // standard stream. args must hold at least the program name.
    posix_spawn_file_actions_adddup2(&actions, readFromChild ? fds[1] : fds[0], readFromChild ? STDOUT_FILENO : STDIN_FILENO);
    posix_spawn_file_actions_addclose(&actions, fds[0]);
    posix_spawn_file_actions_addclose(&actions, fds[1]);
    if (!errorLog.empty())
        posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, errorLog.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    std::vector<char*> argv;
    for (const auto& a : args) argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    const int rc = posix_spawnp(&pid_, argv[0], &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    if (rc != 0) {
        pid_ = -1;
        close(fds[0]);
        close(fds[1]);
        throw Failure("cannot start " + args[0]);
    }
    // The host has to drop the child's end: while it held the write end itself, reading would
    // never reach end of file.
    close(readFromChild ? fds[1] : fds[0]);
    stream_ = fdopen(readFromChild ? fds[0] : fds[1], readFromChild ? "rb" : "wb");
}

Subprocess::~Subprocess() { stop(); }

Subprocess::Subprocess(Subprocess&& other) noexcept : pid_(other.pid_), stream_(other.stream_) {
    other.pid_ = -1;
    other.stream_ = nullptr;
}

Subprocess& Subprocess::operator=(Subprocess&& other) noexcept {
    if (this != &other) {
        // The program held so far is terminated and reaped before its fields are overwritten.
        stop();
        pid_ = other.pid_;
        stream_ = other.stream_;
        other.pid_ = -1;
        other.stream_ = nullptr;
    }
    return *this;
}

int Subprocess::finish() {
    // Closing comes before waiting, because a child reading its input to the end exits only once
    // the pipe is closed. With no process left to wait for, status stays 0 and the result is 0.
    if (stream_) std::fclose(stream_);
    stream_ = nullptr;
    int status = 0;
    if (pid_ > 0) waitpid(pid_, &status, 0);
    pid_ = -1;
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

void Subprocess::stop() {
    // The guard matters: kill with -1 would signal every process the user may signal.
    if (pid_ > 0) kill(pid_, SIGTERM);
    finish();
}

std::string captureOutput(const std::vector<std::string>& args) {
    Subprocess child(args, true);
    std::string text;
    char buffer[4096];
    size_t n;
    while ((n = std::fread(buffer, 1, sizeof buffer, child.stream())) > 0) text.append(buffer, n);
    // The output is read to its end before waiting, as a child blocked on a full pipe would never
    // exit.
    if (child.finish() != 0) throw Failure(args[0] + " failed");
    return text;
}

}  // namespace host
