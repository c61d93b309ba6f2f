// The texts of the face labels: the ID code with score, names from the `Names` list, the X/Y
// read-out, and the number cache that keeps them from changing more than ten times a second.
#pragma once

#include "face/FaceTypes.h"

#include <cstdint>
#include <map>
#include <string>
#include <vector>

namespace face {

enum LabelMode { kIdScore = 0, kNames = 1, kNamesScore = 2, kNamesXY = 3, kXY = 4 };

// The four-hex-digit code shown for an identity: (id x 40503 + 7919) in unsigned 32-bit
// arithmetic, low 16 bits. The looks' glyph labels compute the same (faceIdCode in GLSL).
uint32_t faceIdCode(int32_t id);
// The two score digits: 100 x confidence rounded to the nearest integer, 0..99.
int scoreDigits(float confidence);
// 0..99 from a coordinate sum, rounded halves away from zero.
int percentCoordinate(float value);

// Refreshes the track's label numbers when they are unset or at least 0.1 s old at `now`.
void refreshLabelNumbers(FaceTrack& track, double now);

std::string idText(int32_t id, int score);  // "%04X %02d"
std::string xyText(int x, int y);           // "X:%02d Y:%02d"

// The `Names` text split at ",", "|" and line feeds, spaces stripped at both ends, empty ones
// dropped.
std::vector<std::string> parseNames(const std::string& text);

// The label of one face for a `Label_Mode` index (other values show the X/Y text).
std::string labelText(int mode, const std::string& id, const std::string& name, const std::string& xy);

// Names follow identities in order of first appearance, wrapping around the list.
class NameBook {
public:
    // `firstIndex`: the name index of the first identity (0; tests start elsewhere).
    explicit NameBook(int32_t firstIndex = 0) : nextNameIndex_(firstIndex) {}

    // The name of an identity: its list entry, or `fallback` when the list is empty.
    std::string nameFor(int32_t id, const std::string& fallback);
    // Parses `text` when it differs from the last one; indices already given stay.
    void setNamesText(const std::string& text);
    const std::vector<std::string>& names() const { return names_; }

private:
    std::map<int32_t, int32_t> nameIndexById_;
    int32_t nextNameIndex_;  // after the largest 32-bit index, 0 again (never undefined overflow)
    std::string namesText_;
    std::vector<std::string> names_;
};

}  // namespace face
