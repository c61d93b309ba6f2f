// Photographs and picture helpers shared by the detector tests.
#pragma once

#include "face/detector/FaceDetectCnn.h"

#include <opencv2/core.hpp>
#include <opencv2/imgcodecs.hpp>
#include <opencv2/imgproc.hpp>

#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

namespace detector_test {

inline std::string graceHopperPath() { return ORV_FACEDETECT_EXAMPLES "/grace_hopper_512x512.jpg"; }
inline std::string noFacePath() { return ORV_FACEDETECT_EXAMPLES "/640px-IceBlockNearJoekullsarlon.jpg"; }
inline std::string groupPhotoPath(int n) { return ORV_FACE_API_DEMO "/sample" + std::to_string(n) + ".jpg"; }

inline cv::Mat loadPicture(const std::string& path) { return cv::imread(path, cv::IMREAD_COLOR); }

// One record of the result buffer.
struct Record {
    int score, x, y, width, height;
    int landmarks[10];
};

struct Detection {
    bool ok = false;  // facedetect_cnn returned the buffer
    std::vector<Record> faces;
};

inline Detection readRecords(const int* count, const unsigned char* buffer) {
    Detection d;
    d.ok = count == reinterpret_cast<const int*>(buffer);
    if (!d.ok) return d;
    int32_t n;
    std::memcpy(&n, buffer, sizeof(n));
    for (int i = 0; i < n; ++i) {
        int16_t r[FACEDETECT_RECORD_SHORTS];
        std::memcpy(r, buffer + 4 + i * sizeof(r), sizeof(r));
        Record rec{r[0], r[1], r[2], r[3], r[4], {}};
        for (int k = 0; k < 10; ++k) rec.landmarks[k] = r[5 + k];
        d.faces.push_back(rec);
    }
    return d;
}

// Runs facedetect_cnn on a BGR picture as the plugin hands it over (rows packed unless the Mat
// itself has a longer step).
inline Detection detect(const cv::Mat& bgr) {
    std::vector<unsigned char> buffer(FACEDETECT_RESULT_BUFFER_BYTES);
    const int* count = facedetect_cnn(buffer.data(), bgr.data, bgr.cols, bgr.rows, static_cast<int>(bgr.step));
    return readRecords(count, buffer.data());
}

// `picture` scaled by `scale` and pasted at (x, y) into a grey canvas of the given size.
inline cv::Mat pasted(const cv::Mat& picture, double scale, cv::Size canvasSize, cv::Point at) {
    cv::Mat canvas(canvasSize, CV_8UC3, cv::Scalar(128, 128, 128));
    cv::Mat scaled;
    cv::resize(picture, scaled, {}, scale, scale, scale < 1 ? cv::INTER_AREA : cv::INTER_LINEAR);
    const cv::Rect into = cv::Rect(at, scaled.size()) & cv::Rect({}, canvasSize);
    scaled(cv::Rect(into.tl() - at, into.size())).copyTo(canvas(into));
    return canvas;
}

}  // namespace detector_test
