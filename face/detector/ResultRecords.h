// Writes faces into the caller's result buffer in libfacedetection's layout (see
// FaceDetectCnn.h), turning the network's keypoints into that library's five landmarks.
#pragma once

#include "FaceCandidate.h"

#include <cstdint>
#include <vector>

namespace detector {

// The library's five landmarks from the network's six keypoints: the two eyes and the nose tip
// as they are; the network has a mouth centre, not corners, so the centre moves 0.07 eye
// distances towards the eye line (perpendicular to it) and the corners lie 0.45 eye vectors to
// either side of it, following the head's roll.
void landmarksFromKeypoints(const FaceCandidate& face, Point out[5]);

// Writes the count and one record per face, in order, at most FACEDETECT_MAX_FACES of them.
// Values are rounded and clamped to 16 bits. Returns the buffer as the count's pointer.
int* writeResultRecords(const std::vector<FaceCandidate>& faces, unsigned char* resultBuffer);

}  // namespace detector
