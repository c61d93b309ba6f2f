// MediaPipe's BlazeFace back-camera network (256 x 256 input) run by ONNX Runtime: one square
// tile in, the faces it holds out. One session, one thread per run; runs from several threads
// at once share it.
#pragma once

#include "FaceCandidate.h"
#include "OnnxRuntime.h"
#include "RunStop.h"

#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace detector {

class BlazeFace {
public:
    static constexpr int kInputSide = 256;
    static constexpr size_t kInputValues = size_t{kInputSide} * kInputSide * 3;
    static constexpr float kScoreThreshold = 0.7f;

    // Builds a session over the bytes of the ONNX file. Throws std::runtime_error when they do
    // not hold the network this code reads (one 1 x 256 x 256 x 3 input, the four outputs of
    // the two heads).
    BlazeFace(std::shared_ptr<const OnnxRuntime> runtime, std::string_view onnxBytes);
    ~BlazeFace();
    BlazeFace(const BlazeFace&) = delete;
    BlazeFace& operator=(const BlazeFace&) = delete;

    // Runs one tile: kInputValues floats, RGB scaled to -1..1, laid out NHWC. Returns the faces
    // scoring at least kScoreThreshold, with box and keypoints in tile coordinates from 0 to 1
    // (top-left origin), not yet merged. Thread-safe. A request on `stop` (may be null) ends the
    // run early: it then throws std::runtime_error like any failed run.
    std::vector<FaceCandidate> detect(const float* input, RunStop* stop = nullptr) const;

private:
    std::shared_ptr<const OnnxRuntime> runtime_;
    OrtSession* session_ = nullptr;
    OrtMemoryInfo* memory_ = nullptr;
    std::string inputName_;
    // Per head (16 x 16 grid, then 8 x 8): the names of its score and regressor outputs.
    std::string scoreNames_[2], regressorNames_[2];
};

}  // namespace detector
