// Finds the faces of a whole picture: runs the network on every tile of the picture's layout
// and merges what the tiles found.
#pragma once

#include "BgrPicture.h"
#include "BlazeFace.h"
#include "FaceCandidate.h"

#include <vector>

namespace detector {

// `picture` is at least 1 x 1. Result in pixels of the picture, best score first. Throws
// std::runtime_error when a run of the network fails or a request on `stop` (may be null) ended it.
std::vector<FaceCandidate> detectFaces(const BlazeFace& network, const BgrPicture& picture, RunStop* stop = nullptr);

}  // namespace detector
