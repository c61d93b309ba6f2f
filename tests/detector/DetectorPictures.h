// Photographs and picture helpers shared by the detector tests.
#pragma once

#include "face/detector/FaceDetectCnn.h"
#include "face/detector/tools/Picture.h"

#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

namespace detector_test {

using detector_tools::Picture;

inline std::string graceHopperPath() { return ORV_FACEDETECT_EXAMPLES "/grace_hopper_512x512.jpg"; }
inline std::string noFacePath() { return ORV_FACEDETECT_EXAMPLES "/640px-IceBlockNearJoekullsarlon.jpg"; }
inline std::string groupPhotoPath(int n) { return ORV_FACE_API_DEMO "/sample" + std::to_string(n) + ".jpg"; }

inline Picture loadPicture(const std::string& path) { return detector_tools::readPicture(path); }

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

// Runs facedetect_cnn on BGR pixels with the given row step.
inline Detection detect(const unsigned char* bgr, int width, int height, size_t step) {
    std::vector<unsigned char> buffer(FACEDETECT_RESULT_BUFFER_BYTES);
    const int* count = facedetect_cnn(buffer.data(), const_cast<unsigned char*>(bgr), width, height,
                                      static_cast<int>(step));
    return readRecords(count, buffer.data());
}

// Runs facedetect_cnn on a picture as the plugin hands it over, rows packed.
inline Detection detect(const Picture& bgr) { return detect(bgr.pixels.data(), bgr.width, bgr.height, bgr.step()); }

// `picture` scaled by `scale` and pasted at (x, y) into a grey canvas of the given size.
inline Picture pasted(const Picture& picture, double scale, int canvasWidth, int canvasHeight, int x, int y) {
    Picture canvas(canvasWidth, canvasHeight, {128, 128, 128});
    const Picture scaled = detector_tools::scaled(picture, static_cast<int>(picture.width * scale + 0.5),
                                                  static_cast<int>(picture.height * scale + 0.5));
    detector_tools::paste(scaled, canvas, x, y);
    return canvas;
}

}  // namespace detector_test
