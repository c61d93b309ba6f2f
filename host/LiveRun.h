// ffgl-host's frames shown live in a window as they are drawn (--window), with keys to step
// through the looks and to pause.
#pragma once

#include "host/LiveWindow.h"
#include "host/RunParts.h"

#include <vector>

namespace host {

// Frames shown in a window as they are drawn, the host clock in real time: a clip or a folder
// advances with the clock (frames that rendering cannot keep up with are skipped), a clip loops,
// a camera gives its newest frame. Runs until the window is closed or Esc is pressed, then
// finishes the sink.
void showFrames(RunParts& r, LiveWindow& window, const std::vector<Parameter>& params);

}  // namespace host
