// What a look's C++ per-frame hook works with, called before the main pass draws that look: the
// effect (its controls and viewport), the tracks and the face slots they made (the hook may fill
// in the slots' look-specific parts, such as the card offsets), and the state the look keeps from
// frame to frame, kept while the same look draws and started anew after any other.
#pragma once

#include "face/CardLayout.h"
#include "face/FaceSlots.h"
#include "face/FaceTypes.h"
#include "ffgl/QuickPlugin.h"

#include <vector>

namespace face {

struct LookState {
    int look = -1;  // the table index of the look this state belongs to
    CardSlides cards;
};

struct LookFrame {
    const ffglqs::Plugin& effect;
    const std::vector<FaceTrack>& tracks;
    FaceSlots& slots;
    LookState& state;
};

}  // namespace face
