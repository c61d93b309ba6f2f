#include "TiledDetection.h"

#include "BlazeFace.h"
#include "DetectorModel.h"
#include "TileLayout.h"
#include "WeightedNms.h"

#include <opencv2/imgproc.hpp>

#include <cmath>
#include <memory>
#include <mutex>

namespace detector {
namespace {

// Each calling thread gets its own network, created on its first call. The plugin runs up to two
// detections at once on its own threads, so OpenCV itself stays on one thread.
BlazeFace& threadNetwork() {
    static std::once_flag singleThreaded;
    std::call_once(singleThreaded, [] { cv::setNumThreads(1); });
    thread_local std::unique_ptr<BlazeFace> network;
    if (!network)
        network = std::make_unique<BlazeFace>(detector_model::face_detection_back_256x256_barracuda_onnx());
    return *network;
}

// Whether a face found in `tile` may be kept: on the finer levels, not when it reaches past an
// edge of the tile that lies inside the picture.
bool keptByTile(const FaceCandidate& f, const Tile& t, int width, int height) {
    if (t.keepFacesAcrossEdges) return true;
    if (t.x > 0 && f.x0 < t.x) return false;
    if (t.y > 0 && f.y0 < t.y) return false;
    if (t.x + t.side < width && f.x1 > t.x + t.side) return false;
    if (t.y + t.side < height && f.y1 > t.y + t.side) return false;
    return true;
}

}  // namespace

std::vector<FaceCandidate> detectFaces(const cv::Mat& bgr) {
    CV_Assert(bgr.type() == CV_8UC3 && !bgr.empty());
    BlazeFace& network = threadNetwork();
    const int side = BlazeFace::kInputSide;
    cv::Mat input(side, side, CV_8UC3);
    std::vector<FaceCandidate> found;
    for (const Tile& tile : tileLayout(bgr.cols, bgr.rows)) {
        // The part of the tile inside the picture, scaled into the network input; the rest of the
        // input stays black.
        const cv::Rect roi = cv::Rect(tile.x, tile.y, tile.side, tile.side) & cv::Rect(0, 0, bgr.cols, bgr.rows);
        const double scale = static_cast<double>(side) / tile.side;
        const auto at = [&](int v) { return std::clamp(static_cast<int>(std::lround(v * scale)), 0, side); };
        const cv::Rect into(at(roi.x - tile.x), at(roi.y - tile.y), 0, 0);
        const cv::Rect target(into.x, into.y, at(roi.x + roi.width - tile.x) - into.x,
                              at(roi.y + roi.height - tile.y) - into.y);
        if (roi.empty() || target.empty()) continue;
        input.setTo(cv::Scalar::all(0));
        cv::Mat destination = input(target);
        cv::resize(bgr(roi), destination, target.size(), 0, 0,
                   roi.width > target.width ? cv::INTER_AREA : cv::INTER_LINEAR);

        // Back from network coordinates (0..1 of the input) to pixels of the picture.
        const double sx = static_cast<double>(roi.width) / target.width;
        const double sy = static_cast<double>(roi.height) / target.height;
        const auto px = [&](float u) { return static_cast<float>(roi.x + (u * side - target.x) * sx); };
        const auto py = [&](float v) { return static_cast<float>(roi.y + (v * side - target.y) * sy); };
        for (FaceCandidate f : network.detect(input)) {
            f.x0 = px(f.x0);
            f.x1 = px(f.x1);
            f.y0 = py(f.y0);
            f.y1 = py(f.y1);
            for (Point& k : f.keypoints) k = {px(k.x), py(k.y)};
            if (keptByTile(f, tile, bgr.cols, bgr.rows)) found.push_back(f);
        }
    }
    return dropPartsOfLargerFaces(weightedNms(std::move(found)));
}

}  // namespace detector
