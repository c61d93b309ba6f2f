// Lock-step detection: when FX_FACE_SYNC is set (any value), every frame waits for the detections
// of its own picture. Read once per process.
#pragma once

namespace face {

bool syncModeFromEnvironment();

}  // namespace face
