// The call the detection worker makes to find faces, with facedetect_cnn's signature and result
// layout. The shipped effect calls the real detector; tests and benchmarks hand an instance a
// stand-in to put faces at known places.
#pragma once

#include <functional>

namespace face {

using DetectorCall =
    std::function<int*(unsigned char* resultBuffer, unsigned char* bgr, int width, int height, int step)>;

// facedetect_cnn itself.
DetectorCall realDetector();

}  // namespace face
