// One face as the network sees it, in pixels of the picture handed to the detector.
#pragma once

namespace detector {

struct Point {
    float x = 0, y = 0;
};

// The network's six keypoints, in its order (the subject's right eye first).
enum Keypoint { RightEye, LeftEye, NoseTip, MouthCentre, RightEar, LeftEar, KeypointCount };

struct FaceCandidate {
    float score = 0;                      // 0..1
    float x0 = 0, y0 = 0, x1 = 0, y1 = 0;  // box, top-left origin, y downwards
    Point keypoints[KeypointCount];
};

}  // namespace detector
