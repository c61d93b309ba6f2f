// facedetect_cnn over BlazeFace: checks the caller's input, finds the faces and writes them in
// libfacedetection's layout. Nothing thrown inside may leave this C entry point.
#include "FaceDetectCnn.h"

#include "ResultRecords.h"
#include "TiledDetection.h"

#include <cstdint>
#include <cstring>
#include <limits>

extern "C" int* facedetect_cnn(unsigned char* result_buffer, unsigned char* rgb_image_data, int width,
                                int height, int step) {
    if (!result_buffer) return nullptr;
    const int32_t none = 0;
    std::memcpy(result_buffer, &none, sizeof(none));
    // Coordinates must fit the records' 16-bit values, and the rows must hold width pixels.
    constexpr int kMaxSide = std::numeric_limits<int16_t>::max();
    if (!rgb_image_data || width <= 0 || height <= 0 || width > kMaxSide || height > kMaxSide ||
        step < width * 3)
        return nullptr;
    try {
        const cv::Mat bgr(height, width, CV_8UC3, rgb_image_data, static_cast<size_t>(step));
        return detector::writeResultRecords(detector::detectFaces(bgr), result_buffer);
    } catch (...) {
        return nullptr;
    }
}
