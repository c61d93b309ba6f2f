#include "framework/FXBase.h"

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
        config_.frameworkMotionControls = true;
        config_.motionFieldOn = true;
        AddOption("Motion_Mode", {"No Motion", "Motion"}, 0);
        AddRange("Motion", 1.0f, 0.0f, 1.0f);
        AddRange("Motion_Sens", 0.6f, 0.0f, 1.0f);
        AddRange("Motion_Decay", 0.92f, 0.0f, 0.99f);
    }

    config_.genericInertia = fx::wantsGenericInertia(effectCode);

    if (with3D) AddRange("Studio_3D", 0.0f, 0.0f, 1.0f);

    AddRange("Debris", 0.35f, 0.0f, 1.0f);
    AddRange("Collide", 1.0f, 0.0f, 1.0f);
    AddRange("Ground", 1.0f, 0.0f, 1.0f);
    AddOption("Material",
              {"None", "Auto", "Fragment", "Solid", "Leaf Paper", "Water", "Viscous", "Gas Fire", "Light", "Sparks",
               "Sand Dust", "Digital"},
              0);
    AddRange("Edge_Smooth", 0.8f, 0.0f, 1.0f);
    AddRange("Inertia", 1.0f, 0.0f, 2.0f);
    AddOption("Scope", {"Full Frame", "Person"}, maskKind == 2 ? 0 : 1);
    AddOption("Mask_Source", {"Alpha (Velumine)", "Luma Key"}, maskKind == 1 ? 1 : 0);
    AddRange("Luma_Key", 0.12f, 0.0f, 1.0f);
    AddOption("Render_Scale", {"Auto", "Full", "75%", "50%"}, 0);

    for (const auto& param : GetParams()) param->setDisplayName(shownName(param->name()));

    fx::AssemblyFlags flags;
    flags.genericInertia = config_.genericInertia;
    flags.make3D = with3D;
    flags.motionReveal = config_.frameworkMotionControls;
    flags.brand = config_.brandOn;
    SetFragmentShader(fx::assembleMainText(effectCode, flags));
    preText_ = config_.preEnabled ? fx::assemblePreText(effectCode) : std::string();
    stateText_ = config_.stateEnabled ? fx::assembleStateText(effectCode) : std::string();
}
