// Finds the faces of a whole picture: runs the calling thread's network on every tile of the
// picture's layout and merges what the tiles found.
#pragma once

#include "FaceCandidate.h"

#include <opencv2/core.hpp>

#include <vector>

namespace detector {

// `bgr` is an 8-bit 3-channel picture of any size (at least 1 x 1). Result in pixels of the
// picture, best score first. Throws cv::Exception when the network cannot be loaded or run.
std::vector<FaceCandidate> detectFaces(const cv::Mat& bgr);

}  // namespace detector
