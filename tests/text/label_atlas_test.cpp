// The label atlas, rendered for real and read back from the texture.
#include "GLTest.h"

#include "text/EmbeddedFonts.h"
#include "text/LabelAtlas.h"
#include "text/PixelFont.h"
#include "text/TrueTypeRenderer.h"

namespace {

// The entry carries neither font data nor a path, and the tests expect setRow to draw it with
// renderPixelFont whatever its name is.
text::FontEntry pixelFont() {
    text::FontEntry entry;
    entry.name = "Built-in Pixel";
    return entry;
}

class LabelAtlasTest : public orvtest::GLTest {
protected:
    // GL objects go first, because deleting them needs the context that the base fixture may take
    // down.
    void TearDown() override {
        atlas.release();
        if (framebuffer) glDeleteFramebuffers(1, &framebuffer);
        orvtest::GLTest::TearDown();
    }

    // The texels of one atlas row, top texel row first.
    std::vector<uint8_t> readRow(int row) {
        // Made on first use and kept for later reads; TearDown deletes it.
        if (!framebuffer) glGenFramebuffers(1, &framebuffer);
        GLint previous = 0;
        glGetIntegerv(GL_READ_FRAMEBUFFER_BINDING, &previous);
        glBindFramebuffer(GL_READ_FRAMEBUFFER, framebuffer);
        glFramebufferTexture2D(GL_READ_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, atlas.texture(), 0);
        std::vector<uint8_t> texels(size_t(atlas.width()) * atlas.rowHeight());
        // Rows arrive tightly packed, as the buffer is sized; the default alignment of 4 would pad
        // any width not divisible by four.
        glPixelStorei(GL_PACK_ALIGNMENT, 1);
        // Framebuffer y counts up from the texture's first texel row, so the rows come back in
        // upload order and need no flip.
        glReadPixels(0, row * atlas.rowHeight(), atlas.width(), atlas.rowHeight(), GL_RED, GL_UNSIGNED_BYTE,
                     texels.data());
        glPixelStorei(GL_PACK_ALIGNMENT, 4);
        glBindFramebuffer(GL_READ_FRAMEBUFFER, static_cast<GLuint>(previous));
        return texels;
    }

    static bool allZero(const std::vector<uint8_t>& texels) {
        for (uint8_t t : texels) {
            if (t) return false;
        }
        return true;
    }

    // An image placed at the top-left corner of a row-sized buffer.
    std::vector<uint8_t> asRow(const text::TextImage& image) const {
        // Everything outside the image is zero, so comparing a whole row also proves that no older
        // texels were left to the right of the text or below it.
        std::vector<uint8_t> row(size_t(atlas.width()) * atlas.rowHeight(), 0);
        for (int y = 0; y < std::min(image.height, atlas.rowHeight()); ++y) {
            for (int x = 0; x < std::min(image.width, atlas.width()); ++x) {
                row[size_t(y) * atlas.width() + x] = image.pixels[size_t(y) * image.width + x];
            }
        }
        return row;
    }

    // Writes a marker into a row behind the atlas's back, to see whether it uploads again.
    void scribble(int row) {
        // If 77 is still there after a setRow, nothing was uploaded; if it is gone, the row was
        // written again.
        std::vector<uint8_t> marker(size_t(atlas.width()) * atlas.rowHeight(), 77);
        glBindTexture(GL_TEXTURE_2D, atlas.texture());
        glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
        glTexSubImage2D(GL_TEXTURE_2D, 0, 0, row * atlas.rowHeight(), atlas.width(), atlas.rowHeight(), GL_RED,
                        GL_UNSIGNED_BYTE, marker.data());
        glPixelStorei(GL_UNPACK_ALIGNMENT, 4);
        glBindTexture(GL_TEXTURE_2D, 0);
    }

    text::LabelAtlas atlas;
    GLuint framebuffer = 0;
};

}  // namespace

TEST_F(LabelAtlasTest, RowsHoldRenderedLinesAtTheirRowHeight) {
    atlas.configure(256, 48, 4);
    ASSERT_NE(atlas.texture(), 0u);
    // The result is the drawn width in texels: 48-texel rows use blocks of 4, and two letters take
    // 4 * (6 * 2 + 1) = 52.
    EXPECT_EQ(atlas.setRow(1, pixelFont(), "AB"), 52.0f);
    EXPECT_EQ(readRow(1), asRow(text::renderPixelFont("AB", 48)));
    EXPECT_TRUE(allZero(readRow(0)));
    EXPECT_TRUE(allZero(readRow(2)));

    // TrueType fonts draw at 0.82 of the row height: 39 px for 48-texel rows.
    const text::FontEntry& anton = text::embeddedFonts()[0];
    const auto expected = text::renderTrueType(anton, "Orv 42", 39);
    ASSERT_TRUE(expected);
    EXPECT_EQ(atlas.setRow(2, anton, "Orv 42"), float(expected->width));
    EXPECT_EQ(readRow(2), asRow(*expected));
}

TEST_F(LabelAtlasTest, UnchangedRowsAreNotUploadedAgain) {
    atlas.configure(128, 20, 3);
    const float width = atlas.setRow(0, pixelFont(), "ID 7");
    scribble(0);
    EXPECT_EQ(atlas.setRow(0, pixelFont(), "ID 7"), width);
    // The marker survives, so the second call returned the remembered width without touching the
    // texture.
    EXPECT_EQ(readRow(0), std::vector<uint8_t>(128 * 20, 77));

    // The same text in another font, or another text, renders again.
    text::FontEntry renamed = pixelFont();
    renamed.name = "Another";
    atlas.setRow(0, renamed, "ID 7");
    // Row 0 still held the marker before this call, so a match proves a fresh upload even though
    // both font names give the same pixels.
    EXPECT_EQ(readRow(0), asRow(text::renderPixelFont("ID 7", 20)));
    scribble(0);
    atlas.setRow(0, renamed, "ID 8");
    EXPECT_EQ(readRow(0), asRow(text::renderPixelFont("ID 8", 20)));

    // An empty text clears its row.
    EXPECT_EQ(atlas.setRow(0, renamed, ""), 0.0f);
    EXPECT_TRUE(allZero(readRow(0)));
}

TEST_F(LabelAtlasTest, ConfigureRecreatesOnlyOnChange) {
    atlas.configure(128, 20, 3);
    const unsigned texture = atlas.texture();
    atlas.setRow(2, pixelFont(), "keep");
    atlas.configure(128, 20, 3);
    // Equal sizes must keep both the texture and its contents, so repeating the call costs no
    // labels.
    EXPECT_EQ(atlas.texture(), texture);
    EXPECT_EQ(readRow(2), asRow(text::renderPixelFont("keep", 20)));

    // Each step changes one size from the one before: width, then row height, then row count.
    // Texture names are not compared, as GL may hand out a freed name again.
    for (auto [w, h, n] : {std::tuple{64, 20, 3}, std::tuple{64, 24, 3}, std::tuple{64, 24, 4}}) {
        atlas.configure(w, h, n);
        ASSERT_NE(atlas.texture(), 0u);
        // Row 2 held "keep" until this configure, so zeros show that the new texture starts
        // cleared.
        EXPECT_TRUE(allZero(readRow(2)));
        // Row keys were emptied too: the same text renders again.
        EXPECT_EQ(atlas.setRow(2, pixelFont(), "keep"), float(text::renderPixelFont("keep", h).width));
    }

    atlas.release();
    EXPECT_EQ(atlas.texture(), 0u);
    // Without a texture setRow draws nothing and reports a width of 0.
    EXPECT_EQ(atlas.setRow(0, pixelFont(), "x"), 0.0f);
    atlas.configure(64, 24, 4);  // same sizes, but no texture: a new one
    EXPECT_NE(atlas.texture(), 0u);
    EXPECT_TRUE(allZero(readRow(2)));
}

TEST_F(LabelAtlasTest, BadRowsAndSizesChangeNothing) {
    atlas.configure(64, 20, 2);
    // With two rows the valid indices are 0 and 1, so -1 and 2 are the nearest misses on either
    // side.
    EXPECT_EQ(atlas.setRow(-1, pixelFont(), "x"), 0.0f);
    EXPECT_EQ(atlas.setRow(2, pixelFont(), "x"), 0.0f);
    EXPECT_TRUE(allZero(readRow(0)) && allZero(readRow(1)));
    // Zero and negative sizes come first, then a texture too wide (1 << 20 texels) and one too
    // high (48 * (1 << 20) texels). A refused configure also drops the texture that was in place.
    for (auto [w, h, n] : {std::tuple{0, 20, 2}, std::tuple{64, -1, 2}, std::tuple{64, 20, 0},
                           std::tuple{1 << 20, 48, 24}, std::tuple{1024, 48, 1 << 20}}) {
        atlas.configure(w, h, n);
        EXPECT_EQ(atlas.texture(), 0u);
        EXPECT_EQ(atlas.setRow(0, pixelFont(), "x"), 0.0f);
    }
}

TEST_F(LabelAtlasTest, WideLinesShrinkToTheAtlasWidthCentredVertically) {
    atlas.configure(1024, 48, 2);
    const std::string text(125, 'H');  // pixel font: 4 * (6 * 125 + 1) = 3004 texels
    EXPECT_EQ(atlas.setRow(1, pixelFont(), text), 1024.0f);
    const std::vector<uint8_t> row = readRow(1);
    // 40 is the image height for 48-texel rows. Both dimensions shrink by the same factor: int(40
    // * 0.341) = 13 rows, starting at (40 - 13) / 2 = 13, so ink may appear only in rows 13 to 25.
    const int m = int(40 * (1024.0f / 3004.0f));
    const int top = (40 - m) / 2;
    int inkedRows = 0;
    for (int y = 0; y < 48; ++y) {
        bool inked = false;
        for (int x = 0; x < 1024; ++x) inked = inked || row[size_t(y) * 1024 + x];
        if (inked) {
            ++inkedRows;
            EXPECT_TRUE(y >= top && y < top + m) << y;
        }
    }
    // The band includes the blank margins above and below the letters, so only half of it has to
    // hold ink.
    EXPECT_GE(inkedRows, m / 2);
    EXPECT_EQ(row, asRow(text::shrinkToWidth(text::renderPixelFont(text, 48), 1024)));
    // The last letter is still there, at the right end.
    bool rightEnd = false;
    // Column 1020 comes from about source column 1020 * 3004 / 1024 = 2992, inside the 125th
    // letter, whose cell starts at 4 + 124 * 24 = 2980. A line cut off instead of shrunk would
    // fail the comparison above.
    for (int y = 0; y < 48; ++y) rightEnd = rightEnd || row[size_t(y) * 1024 + 1020];
    EXPECT_TRUE(rightEnd);
}

TEST_F(LabelAtlasTest, RestoresTheCallersBindingAndUnpackAlignment) {
    GLuint other = 0;
    glGenTextures(1, &other);
    glBindTexture(GL_TEXTURE_2D, other);
    // 8 differs from GL's default of 4, so merely resetting the default would not pass.
    glPixelStorei(GL_UNPACK_ALIGNMENT, 8);
    atlas.configure(64, 20, 2);
    atlas.setRow(0, pixelFont(), "bound");
    // Covers the TrueType path as well as the pixel font, since either could disturb the state.
    atlas.setRow(1, text::embeddedFonts()[5], "bound");
    GLint bound = 0, alignment = 0;
    glGetIntegerv(GL_TEXTURE_BINDING_2D, &bound);
    glGetIntegerv(GL_UNPACK_ALIGNMENT, &alignment);
    EXPECT_EQ(GLuint(bound), other);
    EXPECT_EQ(alignment, 8);
    glPixelStorei(GL_UNPACK_ALIGNMENT, 4);
    glBindTexture(GL_TEXTURE_2D, 0);
    glDeleteTextures(1, &other);
}
