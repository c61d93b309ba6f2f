// The face slots, label atlas and card slides handed to the looks shader before the main draw.
#include "face/Face.h"

#include "face/FaceSlots.h"
#include "face/LookFrame.h"
#include "framework/TextureUnits.h"
#include "platform/Platform.h"
#include "text/FontCatalogue.h"

#include <GL/glew.h>

namespace {


// Uploads all kMaxFaces entries in one call, however many faces are tracked. A name the linked
// program does not use gives location -1 and is skipped.
void sendVec4s(ffgl::GlProgram& program, const char* name, const std::array<face::Vec4, face::kMaxFaces>& values) {
    const GLint location = program.location(name);
    if (location >= 0) glUniform4fv(location, face::kMaxFaces, values[0].data());
}

}  // namespace

void Face::OnMainUniforms(ffgl::GlProgram& program) {
    using namespace face;
    const float bp = ParamValue("Box_Pad", 0.25f);
    const int labelMode = OptionIndex("Label_Mode", kNamesXY);
    const int style = OptionIndex("Style", kDefaultLook);
    const Look& look = lookOf(style);
    FaceSlots slots;
    fillFaceSlots(tracker_.tracks(), bp, labelMode, names_,
                  static_cast<double>(platform::monotonicNanoseconds()) / 1e9, slots);
    sendVec4s(program, "faceBox", slots.box);
    sendVec4s(program, "faceInfo", slots.info);
    if (const GLint location = program.location("faceId"); location >= 0)
        glUniform1iv(location, kMaxFaces, slots.id.data());
    sendVec4s(program, "faceEyes", slots.eyes);
    sendVec4s(program, "faceNM", slots.noseMouth);

    const auto& catalogue = text::fontCatalogue();
    names_.setNamesText(TextValue("Names"));

    // A negative index means no catalogue font: the atlas is left alone, and labelUV and
    // fontLabels go out as they stand in the slots.
    const int font = labelFontIndex(OptionIndex("Font", 7), labelMode, look.fontLabels(), static_cast<int>(catalogue.size()));
    if (font >= 0) {
        labelAtlas_.configure(kAtlasWidth, kAtlasRowHeight, kMaxFaces);
        for (int j = 0; j < slots.count; ++j)
            slots.labelUV[j] = labelRowUV(j, labelAtlas_.setRow(j, catalogue[static_cast<size_t>(font)], slots.labels[j]));
        // The atlas has to stay bound on this unit through the main draw; OnMainDrawn unbinds it.
        glActiveTexture(GL_TEXTURE0 + fx::unit::kEffectOwn);
        glBindTexture(GL_TEXTURE_2D, labelAtlas_.texture());
        program.set("labelTex", fx::unit::kEffectOwn);
        glActiveTexture(GL_TEXTURE0 + fx::unit::kLeftActive);
        slots.fontLabels = 1.0f;
    }
    sendVec4s(program, "labelUV", slots.labelUV);
    program.set("fontLabels", slots.fontLabels);
    program.set("faceCount", slots.count);

    // The position in kLooks of the entry lookOf returned, so the state and the tiles follow the
    // look in use, not the raw option value.
    const int current = static_cast<int>(&look - kLooks);
    // Card slides of one look must not carry over into another. A default LookState holds -1,
    // which matches no table index.
    if (lookState_.look != current) {
        lookState_ = LookState{};
        lookState_.look = current;
    }
    if (look.perFrame) {
        // The hook may write card offsets, so cardOff is sent only after it. Boxes, eyes and label
        // values are already uploaded by now: a change the hook made to those would not reach this
        // draw.
        LookFrame frame{*this, tracker_.tracks(), slots, lookState_};
        look.perFrame(frame);
    }
    const GLint location = program.location("cardOff");
    if (location >= 0) glUniform2fv(location, kMaxFaces, slots.cardOff[0].data());

    if (tileTable_)
        tiles_.write(program, Quad(), fx::unit::kEffectTiles, static_cast<size_t>(current), look.parts(), slots.count,
                     [this](ffgl::GlProgram& table) { SendParams(table); });
}

// Runs after the draw, since the shader still samples these units during it.
void Face::OnMainDrawn() {
    glActiveTexture(GL_TEXTURE0 + fx::unit::kEffectOwn);
    glBindTexture(GL_TEXTURE_2D, 0);
    glActiveTexture(GL_TEXTURE0 + fx::unit::kEffectTiles);
    glBindTexture(GL_TEXTURE_2D, 0);
    glActiveTexture(GL_TEXTURE0 + fx::unit::kLeftActive);
}
