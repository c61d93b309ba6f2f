// facedetect_cnn over BlazeFace: checks the caller's input, finds the faces and writes them in
// libfacedetection's layout. Without a usable runtime the result is an empty list. Nothing
// thrown inside may leave this C entry point.
#include "FaceDetectCnn.h"

#include "DetectorRuntime.h"
#include "ResultRecords.h"
#include "RunStop.h"
#include "TiledDetection.h"

#include <cstdint>
#include <cstring>
#include <limits>

extern "C" int* facedetect_cnn(unsigned char* result_buffer, unsigned char* rgb_image_data, int width,
                                int height, int step) {
    return detector::facedetectStoppable(result_buffer, rgb_image_data, width, height, step, nullptr);
}

int* detector::facedetectStoppable(unsigned char* result_buffer, unsigned char* rgb_image_data, int width, int height,
                                   int step, RunStop* stop) {
    if (!result_buffer) return nullptr;
    const int32_t none = 0;
    std::memcpy(result_buffer, &none, sizeof(none));
    // Coordinates must fit the records' 16-bit values, and the rows must hold width pixels.
    constexpr int kMaxSide = std::numeric_limits<int16_t>::max();
    if (!rgb_image_data || width <= 0 || height <= 0 || width > kMaxSide || height > kMaxSide ||
        step < width * 3)
        return nullptr;
    try {
        const auto network = detector::sharedNetwork();
        if (!network) return reinterpret_cast<int*>(result_buffer);
        if (stop && stop->requested()) return nullptr;
        const detector::BgrPicture picture{rgb_image_data, width, height, static_cast<size_t>(step)};
        return detector::writeResultRecords(detector::detectFaces(*network, picture, stop), result_buffer);
    } catch (...) {
        return nullptr;
    }
}
