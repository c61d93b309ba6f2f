// Fitting a picture of one aspect into a viewport of another without stretching it.
#pragma once

#include <cstdint>
#include <vector>

namespace host {

// Pads a picture (RGBA, 4 bytes a pixel, rows in either order) with opaque black bars, centred,
// to the aspect of a viewport, so that drawing it over the whole viewport keeps its proportions.
// Pictures that already have the viewport's aspect (to the pixel) are left as they are. Returns
// false, leaving the picture unchanged, for an empty picture or viewport, or when the padded
// picture would exceed 16384 pixels a side.
bool letterbox(int& width, int& height, std::vector<uint8_t>& rgba, int viewWidth, int viewHeight);

struct FitRect {
    int x = 0, y = 0, width = 0, height = 0;
};
// The largest rectangle of a width x height picture's aspect inside a box, centred in it (at
// least one pixel a side); the whole box when either is empty.
FitRect fitInside(int width, int height, int boxWidth, int boxHeight);

}  // namespace host
