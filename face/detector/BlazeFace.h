// MediaPipe's BlazeFace back-camera network (256 x 256 input) run by OpenCV's DNN module: one
// square tile in, the faces it holds out. One instance per thread; not safe to share.
#pragma once

#include "FaceCandidate.h"

#include <opencv2/core.hpp>
#include <opencv2/dnn.hpp>

#include <string_view>
#include <vector>

namespace detector {

class BlazeFace {
public:
    static constexpr int kInputSide = 256;
    static constexpr float kScoreThreshold = 0.7f;

    // Loads the network from the bytes of its ONNX file. Throws cv::Exception when they do not
    // hold a usable network.
    explicit BlazeFace(std::string_view onnxBytes);

    // Runs one 256 x 256 8-bit BGR tile. Returns the faces scoring at least kScoreThreshold, with
    // box and keypoints in tile coordinates from 0 to 1 (top-left origin), not yet merged.
    std::vector<FaceCandidate> detect(const cv::Mat& bgrTile);

private:
    cv::dnn::Net net_;
    std::vector<cv::String> outputNames_;
    cv::Mat input_;  // NHWC float RGB, -1..1
    std::vector<cv::Mat> outputs_;
};

}  // namespace detector
