#include "BlazeFace.h"

#include <opencv2/imgproc.hpp>

#include <algorithm>
#include <cmath>

namespace detector {
namespace {

struct Anchor {
    float x, y;
};

// Anchor centres of the two output heads: a 16 x 16 grid with 2 anchors per cell, then an 8 x 8
// grid with 6 per cell; the anchors of a cell vary fastest, then x, then y.
const std::vector<Anchor>& anchors() {
    static const std::vector<Anchor> table = [] {
        std::vector<Anchor> a;
        const struct { int grid, perCell; } layers[] = {{16, 2}, {8, 6}};
        for (const auto& layer : layers)
            for (int y = 0; y < layer.grid; ++y)
                for (int x = 0; x < layer.grid; ++x)
                    for (int k = 0; k < layer.perCell; ++k)
                        a.push_back({(x + 0.5f) / layer.grid, (y + 0.5f) / layer.grid});
        return a;
    }();
    return table;
}

constexpr int kHeadAnchors[2] = {512, 384};
constexpr int kRegressorValues = 16;

float sigmoidOfClipped(float logit) {
    logit = std::clamp(logit, -100.0f, 100.0f);
    return 1.0f / (1.0f + std::exp(-logit));
}

// The outputs carry no dependable names; they are told apart by shape.
const cv::Mat* findOutput(const std::vector<cv::Mat>& outputs, int anchorCount, int values) {
    for (const cv::Mat& m : outputs)
        if (m.dims == 3 && m.size[0] == 1 && m.size[1] == anchorCount && m.size[2] == values &&
            m.type() == CV_32F && m.isContinuous())
            return &m;
    return nullptr;
}

}  // namespace

BlazeFace::BlazeFace(std::string_view onnxBytes)
    : net_(cv::dnn::readNetFromONNX(onnxBytes.data(), onnxBytes.size())),
      outputNames_(net_.getUnconnectedOutLayersNames()) {
    net_.setPreferableBackend(cv::dnn::DNN_BACKEND_OPENCV);
    net_.setPreferableTarget(cv::dnn::DNN_TARGET_CPU);
    const int shape[4] = {1, kInputSide, kInputSide, 3};
    input_.create(4, shape, CV_32F);
}

std::vector<FaceCandidate> BlazeFace::detect(const cv::Mat& bgrTile) {
    CV_Assert(bgrTile.type() == CV_8UC3 && bgrTile.rows == kInputSide && bgrTile.cols == kInputSide);
    // The network wants RGB scaled to -1..1, laid out NHWC: exactly a float RGB image.
    cv::Mat rgb;
    cv::cvtColor(bgrTile, rgb, cv::COLOR_BGR2RGB);
    cv::Mat inputImage(kInputSide, kInputSide, CV_32FC3, input_.ptr<float>());
    rgb.convertTo(inputImage, CV_32FC3, 1.0 / 127.5, -1.0);

    net_.setInput(input_);
    net_.forward(outputs_, outputNames_);

    std::vector<FaceCandidate> faces;
    const std::vector<Anchor>& anchorTable = anchors();
    size_t firstAnchor = 0;
    for (int head = 0; head < 2; ++head) {
        const int count = kHeadAnchors[head];
        const cv::Mat* scores = findOutput(outputs_, count, 1);
        const cv::Mat* regressors = findOutput(outputs_, count, kRegressorValues);
        CV_Assert(scores && regressors);
        const float* s = scores->ptr<float>();
        const float* r = regressors->ptr<float>();
        for (int i = 0; i < count; ++i) {
            const float score = sigmoidOfClipped(s[i]);
            if (!(score >= kScoreThreshold)) continue;
            const Anchor& anchor = anchorTable[firstAnchor + i];
            const float* v = r + i * kRegressorValues;
            const float scale = 1.0f / kInputSide;
            const float cx = anchor.x + v[0] * scale, cy = anchor.y + v[1] * scale;
            const float w = v[2] * scale, h = v[3] * scale;
            FaceCandidate f;
            f.score = score;
            f.x0 = cx - w / 2;
            f.y0 = cy - h / 2;
            f.x1 = cx + w / 2;
            f.y1 = cy + h / 2;
            for (int k = 0; k < KeypointCount; ++k)
                f.keypoints[k] = {anchor.x + v[4 + 2 * k] * scale, anchor.y + v[5 + 2 * k] * scale};
            faces.push_back(f);
        }
        firstAnchor += count;
    }
    return faces;
}

}  // namespace detector
