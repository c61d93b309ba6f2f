/*
 * Starts other programs without a shell, sends their output to files and turns the way they end
 * into one status number. A foreground run goes through spawn, waitFor and readFile in that order,
 * so the files are read once the child has ended. A Background object holds the process id between
 * its constructor and its wait or destructor. Both kinds share the start and the polling wait, and
 * a failed start travels as process id -1, which the wait turns into status -1.
 */
#include "ProgramRun.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <fstream>
#include <sstream>
#include <thread>

extern char** environ;

namespace hosttest {

namespace {

pid_t spawn(std::vector<std::string> args, const std::vector<std::string>& environment, const std::string& outPath,
            const std::string& errPath) {
    mkdir((kBin + "/test-out").c_str(), 0755);
    mkdir(kOut.c_str(), 0755);
    std::vector<char*> argv;
    for (auto& a : args) argv.push_back(a.data());
    argv.push_back(nullptr);
    // The caller's entries go in front of the inherited ones, so a lookup that takes the first
    // match finds them. Pointers are collected only once the list is complete, as growing it could
    // move the strings.
    std::vector<std::string> env(environment);
    for (char** e = environ; *e; ++e) env.emplace_back(*e);
    std::vector<char*> envp;
    for (auto& e : env) envp.push_back(e.data());
    envp.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, STDIN_FILENO, "/dev/null", O_RDONLY, 0);
    posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, outPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, errPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    pid_t pid = -1;
    const int rc = posix_spawnp(&pid, argv[0], &actions, nullptr, argv.data(), envp.data());
    posix_spawn_file_actions_destroy(&actions);
    if (rc != 0) {
        ADD_FAILURE() << "cannot start " << argv[0];
        return -1;
    }
    return pid;
}

// The exit status, or -1 when the program is still running after `seconds` (it is then ended).
int waitFor(pid_t pid, double seconds) {
    // A failed start gives -1, which waitpid would take as any child and kill as every process it
    // may signal.
    if (pid <= 0) return -1;
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
    int status = 0;
    while (waitpid(pid, &status, WNOHANG) == 0) {
        if (std::chrono::steady_clock::now() > deadline) {
            kill(pid, SIGKILL);
            // Collects the killed child, which would otherwise stay as a zombie.
            waitpid(pid, &status, 0);
            ADD_FAILURE() << "a program ran longer than " << seconds << " s and was ended";
            return -1;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

}  // namespace

std::string readFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

size_t count(const std::string& text, const std::string& what) {
    size_t n = 0;
    // Stepping on by one character counts overlapping matches too: "aa" is found twice in "aaa".
    for (size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + 1)) ++n;
    return n;
}

ProgramRun runCommand(std::vector<std::string> args, const std::vector<std::string>& environment, double seconds) {
    const std::string outPath = kOut + "/stdout.txt", errPath = kOut + "/stderr.txt";
    ProgramRun run;
    run.status = waitFor(spawn(std::move(args), environment, outPath, errPath), seconds);
    run.out = readFile(outPath);
    run.err = readFile(errPath);
    return run;
}

ProgramRun runProgram(const std::string& program, std::vector<std::string> args) {
    args.insert(args.begin(), kBin + "/" + program);
    return runCommand(std::move(args));
}

Background::Background(std::vector<std::string> args, const std::vector<std::string>& environment,
                       const std::string& name)
    : errPath_(kOut + "/" + name + ".stderr.txt") {
    pid_ = spawn(std::move(args), environment, kOut + "/" + name + ".stdout.txt", errPath_);
}

Background::~Background() {
    if (pid_ <= 0) return;
    kill(pid_, SIGTERM);
    waitFor(pid_, 5);
}

int Background::wait(double seconds) {
    const int status = waitFor(pid_, seconds);
    // The child has been collected and its number may go to another process, so the destructor
    // must find nothing to signal.
    pid_ = -1;
    return status;
}

}  // namespace hosttest
