/*
 * Plain string work without stored state: text is cut into lines, a list is brought to a fixed
 * length, and a clock reading is formatted and put in place of the markers.
 */
#include "brand/BrandLines.h"

#include <cstdio>

namespace brand {

std::vector<std::string> splitLines(const std::string& text) {
    std::vector<std::string> lines;
    std::string current;
    for (size_t i = 0; i < text.size(); ++i) {
        const char c = text[i];
        if (c == '\n' || c == '|' || c == '\r') {
            lines.push_back(std::move(current));
            // A moved-from string has an unspecified value, so it is emptied before the next line
            // is collected.
            current.clear();
            // Skipping the "\n" makes "a\r\nb" two lines instead of three.
            if (c == '\r' && i + 1 < text.size() && text[i + 1] == '\n') ++i;
        } else {
            current += c;
        }
    }
    lines.push_back(std::move(current));
    return lines;
}

std::vector<std::string> fitLines(std::vector<std::string> lines, int count) {
    lines.resize(static_cast<size_t>(count > 0 ? count : 0));
    return lines;
}

// Both fit a 16-character buffer for every real date; longer results are cut there.
std::string formatTime(const std::tm& t) {
    char buffer[48];
    std::snprintf(buffer, sizeof buffer, "%02d:%02d:%02d", t.tm_hour, t.tm_min, t.tm_sec);
    return std::string(buffer).substr(0, 15);
}

std::string formatDate(const std::tm& t) {
    char buffer[48];
    std::snprintf(buffer, sizeof buffer, "%02d/%02d/%04d", t.tm_mday, t.tm_mon + 1, t.tm_year + 1900);
    return std::string(buffer).substr(0, 15);
}

namespace {
void replaceAll(std::string& line, const std::string& key, const std::string& value) {
    // The search restarts at the front after each replacement, so `value` must not contain `key`
    // or the loop would not end. Formatted times and dates contain no braces.
    for (size_t at = line.find(key); at != std::string::npos; at = line.find(key)) line.replace(at, key.size(), value);
}
}  // namespace

std::string fillTimeAndDate(std::string line, const std::string& time, const std::string& date) {
    replaceAll(line, "{TIME}", time);
    replaceAll(line, "{DATE}", date);
    return line;
}

}  // namespace brand
