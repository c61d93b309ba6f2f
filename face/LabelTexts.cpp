/*
 * Turns a track's identity, confidence and position into label text. Numbers are first cached in
 * the track by refreshLabelNumbers, then formatted by idText and xyText, and labelText joins them
 * with the name from NameBook. Name indices belong to identities, not to list entries, so editing
 * the list renames faces without reshuffling their order.
 */
#include "face/LabelTexts.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <limits>

namespace face {

// Identity 1 gives 48422, shown as BD26. The multiplier is odd, so any 65536 consecutive
// identities get different codes.
uint32_t faceIdCode(int32_t id) { return (static_cast<uint32_t>(id) * 40503u + 7919u) & 0xFFFFu; }

int scoreDigits(float confidence) {
    const double v = std::round(static_cast<double>(confidence) * 100.0);
    // The negated test also sends NaN to 0, and the cap comes before the cast, so the conversion
    // to int stays in range.
    if (!(v > 0.0)) return 0;
    return v >= 99.0 ? 99 : static_cast<int>(v);
}

int percentCoordinate(float value) {
    const double v = std::round(static_cast<double>(value));
    if (!(v > 0.0)) return 0;
    return v >= 99.0 ? 99 : static_cast<int>(v);
}

void refreshLabelNumbers(FaceTrack& t, double now) {
    // A negative labelTime marks numbers never set, which are filled at once.
    if (t.labelTime >= 0.0 && now - t.labelTime < 0.1) return;
    t.labelX = percentCoordinate((t.box[0] + t.box[2]) * 50.0f);
    // Y is flipped to count from the top: edges 0.7 and 0.9 average 80 from the bottom and show as
    // 20.
    t.labelY = percentCoordinate(100.0f - (t.box[1] + t.box[3]) * 50.0f);
    t.labelTime = now;
    t.labelScore = scoreDigits(t.confidence);
}

std::string idText(int32_t id, int score) {
    char buffer[32];
    std::snprintf(buffer, sizeof buffer, "%04X %02d", static_cast<unsigned>(faceIdCode(id)), std::clamp(score, 0, 99));
    return buffer;
}

std::string xyText(int x, int y) {
    char buffer[32];
    std::snprintf(buffer, sizeof buffer, "X:%02d Y:%02d", std::clamp(x, 0, 99), std::clamp(y, 0, 99));
    return buffer;
}

std::vector<std::string> parseNames(const std::string& text) {
    std::vector<std::string> names;
    std::string token;
    auto finish = [&] {
        const size_t first = token.find_first_not_of(' ');
        if (first != std::string::npos) {
            const size_t last = token.find_last_not_of(' ');
            names.push_back(token.substr(first, last - first + 1));
        }
        token.clear();
    };
    for (char c : text) {
        if (c == ',' || c == '|' || c == '\n')
            finish();
        else
            token += c;
    }
    // The last name has no separator after it.
    finish();
    return names;
}

std::string labelText(int mode, const std::string& id, const std::string& name, const std::string& xy) {
    switch (mode) {
        case kIdScore: return id;
        case kNames: return name;
        // Skips the four code digits and the space: "BD26 87" leaves "87".
        case kNamesScore: return name + " " + (id.size() > 5 ? id.substr(5) : std::string());
        case kNamesXY: return name + " " + xy;
        default: return xy;
    }
}

std::string NameBook::nameFor(int32_t id, const std::string& fallback) {
    auto it = nameIndexById_.find(id);
    // An index is given even while the list is empty, so names entered later still follow order of
    // appearance.
    if (it == nameIndexById_.end()) {
        it = nameIndexById_.emplace(id, nextNameIndex_).first;
        nextNameIndex_ = nextNameIndex_ == std::numeric_limits<int32_t>::max() ? 0 : nextNameIndex_ + 1;
    }
    if (names_.empty()) return fallback;
    const auto count = static_cast<int64_t>(names_.size());
    // The second modulo keeps negative indices in range: -1 with three names picks entry 2.
    return names_[static_cast<size_t>(((static_cast<int64_t>(it->second) % count) + count) % count)];
}

void NameBook::setNamesText(const std::string& text) {
    if (text == namesText_) return;
    namesText_ = text;
    names_ = parseNames(text);
}

}  // namespace face
