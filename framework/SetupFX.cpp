/*
 * Registers the common controls that suit an effect and assembles its shader texts. The steps
 * depend on their order: the motion choice decides which controls are added, display names follow
 * once they exist, and the assembly flags repeat the same choices. The brand, pre and state
 * switches are only read here, so they must be set before the call.
 */
#include "framework/FXBase.h"

#include "framework/CommonControls.h"
#include "framework/ShaderAssembly.h"

#include <algorithm>

namespace {

std::string shownName(std::string name) {
    std::replace(name.begin(), name.end(), '_', ' ');
    return name;
}

}  // namespace

void FXBase::SetupFX(const std::string& effectCode, bool with3D, int autoMaterial, int maskKind) {
    config_.autoMaterial = std::clamp(autoMaterial, 0, 9);

    // An effect with its own motion controls keeps them, and then gets no motion reveal.
    if (!GetParam("Motion_Sens")) {
        // Both flags are only ever switched on here; with a `Motion_Sens` already registered they
        // keep their earlier values.
        config_.frameworkMotionControls = true;
        config_.motionFieldOn = true;
    }
    config_.genericInertia = fx::wantsGenericInertia(effectCode);

    using Group = fx::CommonControl::Group;
    for (const fx::CommonControl& control : fx::commonControls()) {
        if (control.group == Group::MotionReveal && !config_.frameworkMotionControls) continue;
        if (control.group == Group::Studio3D && !with3D) continue;
        const float value = control.defaultFor(maskKind);
        if (control.options.empty()) {
            AddRange(control.name, value, control.minimum, control.maximum);
            continue;
        }
        // For an option list the default is an index, carried as a float and cut to an integer.
        AddOption(control.name, std::vector<std::string>(control.options.begin(), control.options.end()),
                  static_cast<int>(value));
    }

    // Covers the effect's own parameters as well: `Motion_Sens` is shown as "Motion Sens", while
    // the name used for lookups stays unchanged.
    for (const auto& param : GetParams()) param->setDisplayName(shownName(param->name()));

    fx::AssemblyFlags flags;
    flags.genericInertia = config_.genericInertia;
    flags.make3D = with3D;
    flags.motionReveal = config_.frameworkMotionControls;
    flags.brand = config_.brandOn;
    SetFragmentShader(fx::assembleMainText(effectCode, flags));
    // An empty text stands for a pass that is switched off.
    preText_ = config_.preEnabled ? fx::assemblePreText(effectCode) : std::string();
    stateText_ = config_.stateEnabled ? fx::assembleStateText(effectCode) : std::string();
}
