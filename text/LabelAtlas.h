// A single-channel texture holding one rendered line of text per row, left-aligned, white on
// black. Each row remembers which font and text it holds, so an unchanged label is neither
// rendered nor uploaded again. Render thread only, with the GL context current; the owner calls
// release() in its GL clean-up (the destructor makes no GL calls).
#pragma once

#include "text/FontEntry.h"

#include <string>
#include <string_view>
#include <vector>

namespace text {

class LabelAtlas {
public:
    LabelAtlas() = default;
    LabelAtlas(const LabelAtlas&) = delete;
    LabelAtlas& operator=(const LabelAtlas&) = delete;

    // Makes the texture width x (rowHeight * rowCount) texels; cheap when nothing changed.
    // Any change recreates it with every row empty. Sizes out of range leave no texture.
    void configure(int width, int rowHeight, int rowCount);

    // Draws the text in the font into the row unless the row already holds exactly that; returns
    // the used width of the row in texels (0 for an empty or failed text, or a row out of range).
    // TrueType fonts are drawn at 0.82 of the row height, the built-in pixel font at the row
    // height; lines wider than the atlas are shrunk to fit.
    float setRow(int row, const FontEntry& font, std::string_view utf8);

    unsigned texture() const { return texture_; }
    int width() const { return width_; }
    int rowHeight() const { return rowHeight_; }
    int rowCount() const { return rowCount_; }

    // Deletes the texture; the next configure() creates a new one.
    void release();

private:
    int width_ = 0;
    int rowHeight_ = 0;
    int rowCount_ = 0;
    unsigned texture_ = 0;
    std::vector<std::string> rowKeys_;
    std::vector<float> rowWidths_;
};

}  // namespace text
