// Turning the detector's raw result into published detections: the picture the detector wants
// (packed BGR, top row first), the plausibility test of one record, and the record list.
#pragma once

#include "face/FaceTypes.h"

#include <cstdint>
#include <vector>

namespace face {

// RGBA rows bottom first (w x h) to packed BGR rows top first (w x h x 3 bytes in `out`).
void rgbaToBgrTopFirst(const uint8_t* rgba, int width, int height, std::vector<uint8_t>& out);

// One detector record: 16 signed 16-bit values (score, box x, y, width, height, five landmarks).
// True when its box shape and landmarks look like an upright face.
bool plausibleFace(const int16_t* record);

// The detections of a detector result (count, then records) for a width x height picture: at
// most kMaxDetections records in order, implausible ones skipped when `strict`. A null result or
// a count of zero or less gives an empty list.
std::vector<FaceDetection> detectionsFromResult(const int* result, int width, int height, bool strict);

}  // namespace face
