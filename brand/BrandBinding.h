// What the brand layer hands the main program every frame: the text lines rendered into the brand
// atlas (unit 14), the logo (unit 13) and the brand uniforms.
#pragma once

#include "brand/LogoState.h"
#include "text/FontEntry.h"
#include "text/LabelAtlas.h"

#include <GL/glew.h>

#include <string>
#include <vector>

namespace brand {

struct LogoControls {
    float place = 0.0f;    // "Logo_Place"
    float opacity = 1.0f;  // "Logo_Opacity"
    float x = 0.0f, y = 0.0f, size = 1.0f;
};

// brandRow entry for a line of used width w texels in row i of the 2048 x 64 x 16 atlas.
struct RowInfo {
    float x, y, z, w;
};
RowInfo brandRowFor(int row, float width);

// Renders the lines (at most 16), binds atlas and logo, and sets the brand uniforms on `program`.
void bindBrand(GLuint program, const std::vector<std::string>& lines, const text::FontEntry& font,
               text::LabelAtlas& atlas, const LogoState& logo, const LogoControls& controls);
void unbindBrand();

// The local time and date now, for {TIME} and {DATE}.
void currentTimeAndDate(std::string& time, std::string& date);

}  // namespace brand
