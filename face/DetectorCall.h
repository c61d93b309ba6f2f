// The call the detection worker makes to find faces, with facedetect_cnn's arguments and result
// layout, plus the worker's stop request: a call must end soon after a request on it (returning
// null). The shipped effect calls the real detector; tests and benchmarks hand an instance a
// stand-in to put faces at known places.
#pragma once

#include "face/detector/RunStop.h"

#include <functional>

namespace face {

using DetectorCall = std::function<int*(unsigned char* resultBuffer, unsigned char* bgr, int width, int height,
                                        int step, detector::RunStop& stop)>;

// facedetect_cnn itself (ended early on a stop request when the detector supports it).
DetectorCall realDetector();

// The real detector's runtime, as the render side sees it without waiting: false only after an
// attempt to load it has failed (nothing can be detected until it is tried again).
bool realDetectorUsable();
// After a failed attempt, the next detection tries to load the runtime again.
void retryRealDetector();
// Loads the real detector's runtime now unless it was tried already, so that the first detection
// only builds the network: an instance removed during that detection waits for less.
void prepareRealDetector();

}  // namespace face
