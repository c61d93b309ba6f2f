#include "framework/FXBase.h"

#include <algorithm>

FXBase::FXBase() = default;

void FXBase::EnablePre(float scale, double pixelBudget) {
    config_.preEnabled = true;
    config_.preScale = scale;
    config_.prePixelBudget = std::max(pixelBudget, 4096.0);
    config_.preFixedWidth = config_.preFixedHeight = 0;
}

void FXBase::EnablePreFixed(int width, int height) {
    config_.preEnabled = true;
    config_.preFixedWidth = width;
    config_.preFixedHeight = height;
}

void FXBase::EnableState(float scale, int iterations) {
    config_.stateEnabled = true;
    config_.stateScale = scale;
    config_.stateIterations = std::max(iterations, 1);
}

void FXBase::EnableHistory(int count, float scale, float interval) {
    config_.historyCount = std::clamp(count, 0, 4);
    config_.historyScale = scale;
    config_.historyInterval = interval;
}

FFResult FXBase::Init() { return ffgl::kSuccess; }

FFResult FXBase::Render(ProcessOpenGLStruct* frame) { return ffglqs::Effect::Render(frame); }

void FXBase::Clean() {
    fx::releaseScratch(scaledTarget_);
    fx::releaseScratch(effectCapture_);
}
