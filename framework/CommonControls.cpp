/*
 * Keeps one table of control defaults and reads a plugin's current values against it. Each read
 * passes the table's default to the plugin as the fallback, so a control the effect lacks still
 * yields a value. The table is built on first use and handed out as const.
 */
#include "framework/CommonControls.h"

#include "ffgl/QuickPlugin.h"

#include <cmath>
#include <string>

namespace fx {

const std::vector<CommonControl>& commonControls() {
    using G = CommonControl::Group;
    // Options leave minimum and maximum at 0 and give their default as an index, so Render_Scale 0
    // is Auto. A trailing triple replaces the default by mask kind: Scope starts at 1 for kinds 0
    // and 1, and at 0 for kind 2.
    static const std::vector<CommonControl> list = {
        {"Motion_Mode", G::MotionReveal, 0.0f, 0.0f, 0.0f, {"No Motion", "Motion"}},
        {"Motion", G::MotionReveal, 1.0f, 0.0f, 1.0f, {}},
        {"Motion_Sens", G::MotionReveal, 0.6f, 0.0f, 1.0f, {}},
        {"Motion_Decay", G::MotionReveal, 0.92f, 0.0f, 0.99f, {}},
        {"Studio_3D", G::Studio3D, 0.0f, 0.0f, 1.0f, {}},
        {"Debris", G::Always, 0.35f, 0.0f, 1.0f, {}},
        {"Collide", G::Always, 1.0f, 0.0f, 1.0f, {}},
        {"Ground", G::Always, 1.0f, 0.0f, 1.0f, {}},
        {"Material", G::Always, 0.0f, 0.0f, 0.0f,
         {"None", "Auto", "Fragment", "Solid", "Leaf Paper", "Water", "Viscous", "Gas Fire", "Light", "Sparks",
          "Sand Dust", "Digital"}},
        {"Edge_Smooth", G::Always, 0.8f, 0.0f, 1.0f, {}},
        {"Inertia", G::Always, 1.0f, 0.0f, 2.0f, {}},
        // Person; full-frame effects start at Full Frame.
        {"Scope", G::Always, 1.0f, 0.0f, 0.0f, {"Full Frame", "Person"}, {{1.0f, 1.0f, 0.0f}}},
        // Alpha; luma-keyed effects start at Luma Key.
        {"Mask_Source", G::Always, 0.0f, 0.0f, 0.0f, {"Alpha (Velumine)", "Luma Key"}, {{0.0f, 1.0f, 0.0f}}},
        {"Luma_Key", G::Always, 0.12f, 0.0f, 1.0f, {}},
        {"Render_Scale", G::Always, 0.0f, 0.0f, 0.0f, {"Auto", "Full", "75%", "50%"}},
    };
    return list;
}

// Searches by exact text with the mask kind fixed at 0, so Mask_Source gives 0 here and not its
// luma-keyed 1.
float commonDefault(std::string_view name) {
    for (const CommonControl& control : commonControls())
        if (name == control.name) return control.defaultFor(0);
    return 0.0f;
}

float Controls::value(const char* name) const { return plugin_.ParamValue(name, commonDefault(name)); }

// The table holds indices as floats; rounding turns them into the integer fallback.
int Controls::option(const char* name) const {
    return plugin_.OptionIndex(name, static_cast<int>(std::lround(commonDefault(name))));
}

}  // namespace fx
