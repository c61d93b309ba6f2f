// ffgl-host's frames shown live in a window as they are drawn (--window), with keys to step
// through the looks and to pause.
#pragma once

#include "host/LiveWindow.h"
#include "host/RunParts.h"

#include <vector>

namespace host {

// Frames shown in a window as they are drawn, the host clock in real time: a clip or a folder
// advances with the clock (frames that rendering cannot keep up with are skipped), a clip loops,
// a camera gives its newest frame. Pausing stops the clock: nothing is drawn until it runs again
// (but a look stepped to), so the effect stands still. The sink gets the frames shown at the
// input's rate, each held for the frames the clock passed before the next was drawn, so that a
// video lasts as long as the clock ran. Runs until the window is closed or Esc is pressed;
// returns how many frames were drawn. The caller finishes the sink.
int showFrames(RunParts& r, LiveWindow& window, const std::vector<Parameter>& params);

}  // namespace host
