// Brand text lines: splitting a text control into lines and filling in the live time and date.
#pragma once

#include <ctime>
#include <string>
#include <vector>

namespace brand {

constexpr int kMaxBrandLines = 16;

// "\n", "|" and "\r" (with a "\n" right after it) end a line; the last line is always kept, so an
// empty text is one empty line.
std::vector<std::string> splitLines(const std::string& text);

// Exactly `count` lines: cut, or padded with empty lines.
std::vector<std::string> fitLines(std::vector<std::string> lines, int count);

// "HH:MM:SS" and "DD/MM/YYYY" of a local time; all fields 0 give 00:00:00 and 00/01/1900.
std::string formatTime(const std::tm& local);
std::string formatDate(const std::tm& local);

// Replaces every "{TIME}" and then every "{DATE}".
std::string fillTimeAndDate(std::string line, const std::string& time, const std::string& date);

}  // namespace brand
