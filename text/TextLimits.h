// Bounds on what one line of text may cost, whatever a text control holds.
#pragma once

#include <cstddef>

namespace text {

// Code points drawn per line; the rest of a longer line is left out.
constexpr size_t kMaxCodePointsPerLine = 1024;
// Widest rendered line in texels before it is shrunk into its atlas row: wider TrueType lines
// fail, pixel-font lines lose their last cells.
constexpr long long kMaxLineImageWidth = 1 << 16;
// Largest atlas row height and width accepted.
constexpr int kMaxRowHeight = 256;
constexpr int kMaxAtlasSide = 16384;

}  // namespace text
