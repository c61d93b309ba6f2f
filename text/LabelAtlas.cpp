/*
 * Keeps lines of text in one single-channel texture cut into rows of equal height. configure
 * creates the texture and must succeed before setRow has any effect; setRow renders a line on the
 * CPU, uploads it to its row and returns the width used in pixels. Each row remembers the font and
 * text it shows, so setting the same line again costs no rendering or upload. The calls need a
 * current OpenGL context.
 */
#include "text/LabelAtlas.h"

#include "text/PixelFont.h"
#include "text/TextLimits.h"
#include "text/TrueTypeRenderer.h"

#include <GL/glew.h>

#include <algorithm>
#include <cstring>

namespace text {
namespace {

// Keeps the caller's 2D texture binding and unpack state, and sets tightly packed client uploads.
class UploadState {
public:
    UploadState() {
        glGetIntegerv(GL_TEXTURE_BINDING_2D, &texture_);
        glGetIntegerv(GL_UNPACK_ALIGNMENT, &alignment_);
        glGetIntegerv(GL_UNPACK_ROW_LENGTH, &rowLength_);
        glGetIntegerv(GL_PIXEL_UNPACK_BUFFER_BINDING, &unpackBuffer_);
        glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
        glPixelStorei(GL_UNPACK_ROW_LENGTH, 0);
        // While an unpack buffer is bound, OpenGL takes the data pointer of an upload as an offset
        // into that buffer.
        glBindBuffer(GL_PIXEL_UNPACK_BUFFER, 0);
    }
    ~UploadState() {
        glBindBuffer(GL_PIXEL_UNPACK_BUFFER, static_cast<GLuint>(unpackBuffer_));
        glPixelStorei(GL_UNPACK_ROW_LENGTH, rowLength_);
        glPixelStorei(GL_UNPACK_ALIGNMENT, alignment_);
        glBindTexture(GL_TEXTURE_2D, static_cast<GLuint>(texture_));
    }
    UploadState(const UploadState&) = delete;
    UploadState& operator=(const UploadState&) = delete;

private:
    GLint texture_ = 0, alignment_ = 4, rowLength_ = 0, unpackBuffer_ = 0;
};

TextImage renderLine(const FontEntry& font, std::string_view utf8, int rowHeight) {
    if (!font.isOutlineFont()) return renderPixelFont(utf8, rowHeight);
    // The text size is 82% of the row, rounded down: a 40-pixel row gives 32. If rendering fails,
    // the empty image leaves the row blank.
    return renderTrueType(font, utf8, static_cast<int>(static_cast<float>(rowHeight) * 0.82f)).value_or(TextImage{});
}

}  // namespace

void LabelAtlas::configure(int width, int rowHeight, int rowCount) {
    if (texture_ && width == width_ && rowHeight == rowHeight_ && rowCount == rowCount_) return;
    // Comes before the size check, so refused dimensions leave no texture and setRow then returns
    // 0.
    release();
    width_ = width;
    rowHeight_ = rowHeight;
    rowCount_ = rowCount;
    const int64_t height = int64_t(rowHeight) * rowCount;
    if (width < 1 || width > kMaxAtlasSide || rowHeight < 1 || rowHeight > kMaxRowHeight || rowCount < 1 ||
        height > kMaxAtlasSide)
        return;

    UploadState state;
    // Cleared so that rows not yet set show nothing.
    const std::vector<uint8_t> zeros(static_cast<size_t>(width) * static_cast<size_t>(height), 0);
    GLuint name = 0;
    glGenTextures(1, &name);
    glBindTexture(GL_TEXTURE_2D, name);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_R8, width, static_cast<GLsizei>(height), 0, GL_RED, GL_UNSIGNED_BYTE,
                 zeros.data());
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
    texture_ = name;
    // An empty key matches no line, because setRow's keys always contain the separator. The first
    // setRow on a row therefore uploads even empty text.
    rowKeys_.assign(static_cast<size_t>(rowCount), std::string());
    rowWidths_.assign(static_cast<size_t>(rowCount), 0.0f);
}

float LabelAtlas::setRow(int row, const FontEntry& font, std::string_view utf8) {
    if (!texture_ || row < 0 || row >= rowCount_) return 0.0f;
    std::string key = font.name;
    // The separator keeps font "a" with text "bc" apart from font "ab" with text "c".
    key.push_back('\x1F');
    key.append(utf8.data(), utf8.size());
    const size_t r = static_cast<size_t>(row);
    if (key == rowKeys_[r]) return rowWidths_[r];

    // Covers the whole row, so a shorter line also wipes what the previous one left behind.
    std::vector<uint8_t> buffer(static_cast<size_t>(width_) * static_cast<size_t>(rowHeight_), 0);
    int used = 0;
    if (!utf8.empty()) {
        TextImage image = shrinkToWidth(renderLine(font, utf8, rowHeight_), width_);
        used = std::min(image.width, width_);
        const int rows = std::min(rowHeight_, image.height);
        for (int y = 0; y < rows; ++y) {
            // Copied line by line because the strides differ: width_ in the buffer, image.width in
            // the image.
            std::memcpy(buffer.data() + static_cast<size_t>(y) * static_cast<size_t>(width_),
                        image.pixels.data() + static_cast<size_t>(y) * static_cast<size_t>(image.width),
                        static_cast<size_t>(used));
        }
    }

    UploadState state;
    glBindTexture(GL_TEXTURE_2D, texture_);
    glTexSubImage2D(GL_TEXTURE_2D, 0, 0, row * rowHeight_, width_, rowHeight_, GL_RED, GL_UNSIGNED_BYTE,
                    buffer.data());
    // Recorded only after the upload, so the key describes what the texture holds.
    rowKeys_[r] = std::move(key);
    rowWidths_[r] = static_cast<float>(used);
    return rowWidths_[r];
}

// May be called repeatedly. The stored dimensions stay, but configure also tests texture_ and so
// builds a new texture even for the same size.
void LabelAtlas::release() {
    if (texture_) {
        GLuint name = texture_;
        glDeleteTextures(1, &name);
        texture_ = 0;
    }
    rowKeys_.clear();
    rowWidths_.clear();
}

}  // namespace text
