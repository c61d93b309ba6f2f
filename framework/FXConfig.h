// What an effect built on FXBase asks of the framework. Written by the effect's constructor (and
// SetupFX, the brand layer, EnablePre / EnableState / EnableHistory); read every frame.
#pragma once

namespace fx {

struct FXConfig {
    int autoMaterial = 0;                 // debris material when Material is "Auto" (0..9)
    bool brandOn = false;                 // the brand layer is active
    bool motionFieldOn = false;           // the motion-history pass runs, motionField is bound
    bool frameworkMotionControls = false; // SetupFX added the motion controls; reveal may run
    bool genericInertia = false;          // the wrapper main displaces the picture by the physics field
    // The body-velocity flow differences the filtered field at each of its taps instead of reading
    // the signal prepared once per frame: the slower reference the prepared signal is tested against.
    bool flowFromField = false;

    bool preEnabled = false;
    float preScale = 0.5f;                // relative to the internal size
    double prePixelBudget = 1036800.0;    // never below 4,096
    int preFixedWidth = 0;                // > 0: exactly this size, 32-bit float format
    int preFixedHeight = 0;

    bool stateEnabled = false;
    float stateScale = 1.0f;              // relative to the host viewport
    int stateIterations = 1;

    int historyCount = 0;                 // 0..4 past frames
    float historyScale = 0.5f;            // relative to the host viewport
    float historyInterval = 0.1f;         // seconds, when the effect has no "Delay" control
};

}  // namespace fx
