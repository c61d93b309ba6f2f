/*
 * Wraps the detector chosen at build time in the one call signature the worker uses, together with
 * the matching runtime controls.
 */
#include "face/DetectorCall.h"

#include "face/detector/FaceDetectCnn.h"
#ifndef ORV_LIBFACEDETECTION
#include "face/detector/DetectorRuntime.h"
#endif

namespace face {

#ifdef ORV_LIBFACEDETECTION
DetectorCall realDetector() {
    // This detector takes no stop request, so a stopping worker waits for the whole detection to
    // finish.
    return [](unsigned char* result, unsigned char* bgr, int width, int height, int step, detector::RunStop&) {
        return facedetect_cnn(result, bgr, width, height, step);
    };
}
bool realDetectorUsable() { return true; }
void retryRealDetector() {}
void prepareRealDetector() {}
#else
DetectorCall realDetector() {
    return [](unsigned char* result, unsigned char* bgr, int width, int height, int step, detector::RunStop& stop) {
        return detector::facedetectStoppable(result, bgr, width, height, step, &stop);
    };
}
// Only a failed load counts as unusable; a runtime not tried yet still reports true.
bool realDetectorUsable() { return detector::networkState() != detector::NetworkState::Failed; }
void retryRealDetector() { detector::retryFailedNetwork(); }
void prepareRealDetector() { detector::prepareRuntime(); }
#endif

}  // namespace face
