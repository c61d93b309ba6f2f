#include "face/DetectorCall.h"

#include "face/detector/FaceDetectCnn.h"

namespace face {

DetectorCall realDetector() { return &facedetect_cnn; }

}  // namespace face
