/*
 * Catches standard error in a temporary file and averages the timing lines found in such text. The
 * catch works on file descriptor 2, so output is caught whichever code in the process writes it.
 * Finishing restores the descriptor, replays the other lines and returns the full text, timing
 * lines included, ready for averaging.
 */
#include "host/StageTimes.h"

#include <unistd.h>

#include <cstdio>
#include <sstream>

namespace headless {

namespace {
bool timingLine(const std::string& line) {
    return line.rfind(kStageHeading, 0) == 0 || line.rfind(kFieldPassHeading, 0) == 0;
}
}  // namespace

std::vector<std::pair<std::string, double>> averageStageTimes(const std::string& text, int& count,
                                                              const char* heading) {
    std::vector<std::pair<std::string, double>> sums;
    count = 0;
    std::istringstream lines(text);
    for (std::string line; std::getline(lines, line);) {
        if (line.rfind(heading, 0) != 0) continue;
        std::istringstream fields(line.substr(std::string(heading).size()));
        std::vector<std::pair<std::string, double>> figures;
        std::string name;
        double ms = 0.0;
        while (fields >> name >> ms) figures.emplace_back(name, ms);
        if (figures.empty()) continue;
        if (sums.empty()) {
            sums = figures;
        } else {
            // Figures are added by position under the first line's names, so a line with another
            // number of figures is left out and not counted.
            if (figures.size() != sums.size()) continue;
            for (size_t i = 0; i < figures.size(); ++i) sums[i].second += figures[i].second;
        }
        ++count;
    }
    // With no matching line count is 0, but sums is then empty and nothing is divided. Lines "stab
    // 0.1" and "stab 0.3" give 0.4 / 2 = 0.2.
    for (auto& s : sums) s.second /= count;
    return sums;
}

StderrCatch::StderrCatch(bool on) {
    if (!on) return;
    std::FILE* file = std::tmpfile();
    if (!file) return;
    // Text buffered before the catch has to reach the old destination first.
    std::fflush(stderr);
    saved_ = dup(2);
    if (saved_ < 0 || dup2(fileno(file), 2) < 0) {
        if (saved_ >= 0) close(saved_);
        saved_ = -1;
        std::fclose(file);
        return;
    }
    // Set only once the redirection holds; a null file_ makes finish do nothing, which also covers
    // a second call.
    file_ = file;
}

std::string StderrCatch::finish() {
    if (!file_) return {};
    auto* file = static_cast<std::FILE*>(file_);
    std::fflush(stderr);
    dup2(saved_, 2);
    close(saved_);
    saved_ = -1;
    file_ = nullptr;
    std::string text;
    std::rewind(file);
    char buffer[4096];
    for (size_t n; (n = std::fread(buffer, 1, sizeof buffer, file)) > 0;) text.append(buffer, n);
    std::fclose(file);
    std::istringstream lines(text);
    for (std::string line; std::getline(lines, line);)
        if (!timingLine(line)) std::fprintf(stderr, "%s\n", line.c_str());
    return text;
}

StderrCatch::~StderrCatch() { finish(); }

}  // namespace headless
