// bench-removal [--runs N]
// How long removing an effect instance keeps the render thread: the time of the detection
// worker's stop (what the clean-up hook and the destructor wait for) while the real detector is
// in the middle of a detection of a 1920 x 1080 group photograph at each `Detection` budget,
// next to the time that detection takes to run to its end. The first stop lands while the
// process builds the network for its first detection, after the effect's set-up has loaded the
// inference runtime (timed too).
#include "bench/BenchFigures.h"
#include "face/DetectionWorker.h"
#include "face/DetectionBudget.h"
#include "face/detector/tools/Picture.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <thread>
#include <vector>

namespace {

using bench::Clock;
using bench::median;
using bench::msSince;

// The picture as the readback hands it over: RGBA, rows bottom first.
std::vector<uint8_t> rgbaBottomFirst(const detector_tools::Picture& bgr) {
    std::vector<uint8_t> out(static_cast<size_t>(bgr.width) * bgr.height * 4);
    for (int y = 0; y < bgr.height; ++y)
        for (int x = 0; x < bgr.width; ++x) {
            const uint8_t* in = &bgr.pixels[static_cast<size_t>(y) * bgr.step() + static_cast<size_t>(x) * 3];
            uint8_t* o = &out[(static_cast<size_t>(bgr.height - 1 - y) * bgr.width + x) * 4];
            o[0] = in[2];
            o[1] = in[1];
            o[2] = in[0];
            o[3] = 255;
        }
    return out;
}

}  // namespace

int main(int argc, char** argv) {
    int runs = 5;
    for (int i = 1; i < argc; ++i) {
        if (!std::strcmp(argv[i], "--help")) {
            std::printf("usage: bench-removal [--runs N]\n"
                        "Times the detection worker's stop during a real detection of a 1920 x 1080 group\n"
                        "photograph at each Detection budget (median of N runs, default 5).\n");
            return 0;
        }
        if (!std::strcmp(argv[i], "--runs") && i + 1 < argc) {
            runs = std::max(1, std::atoi(argv[++i]));
            continue;
        }
        std::fprintf(stderr, "bench-removal: unknown argument %s (flags: --runs N, --help)\n", argv[i]);
        return 2;
    }
    const detector_tools::Picture photo = detector_tools::readPicture(ORV_FACE_API_DEMO "/sample5.jpg");
    if (photo.empty()) {
        std::fprintf(stderr, "bench-removal: cannot read the group photograph\n");
        return 1;
    }
    const detector_tools::Picture frame = detector_tools::scaled(photo, 1920, 1080);
    {
        // The process's first detection builds the network under its lock; that part cannot be
        // ended, so a stop then waits for the build. The effect's set-up loads the runtime first.
        const auto loading = Clock::now();
        face::prepareRealDetector();
        std::printf("runtime loaded by the effect's set-up: %.1f ms\n", msSince(loading));
        const auto size = face::readbackSize(1920, 1080, face::kDetectionBudgets[face::kDefaultDetection].pixels);
        const std::vector<uint8_t> pixels = rgbaBottomFirst(detector_tools::scaled(frame, size.width, size.height));
        face::DetectionWorker worker;
        if (!worker.start(face::realDetector(), true)) return 1;
        worker.handOver(pixels, size.width, size.height);
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
        const auto start = Clock::now();
        worker.stop();
        std::printf("stop 5 ms into the process's first detection (network being built): %.1f ms\n", msSince(start));
    }
    std::printf("%-18s %12s %14s %14s\n", "Detection", "readback", "detection ms", "stop ms (max)");
    for (const auto& budget : face::kDetectionBudgets) {
        const auto size = face::readbackSize(1920, 1080, budget.pixels);
        const std::vector<uint8_t> pixels = rgbaBottomFirst(detector_tools::scaled(frame, size.width, size.height));
        // A detection run to its end.
        std::vector<double> whole;
        for (int r = 0; r < runs; ++r) {
            face::DetectionWorker worker;
            if (!worker.start(face::realDetector(), true)) return 1;
            const auto start = Clock::now();
            worker.handOver(pixels, size.width, size.height);
            worker.waitUntilIdle(std::chrono::seconds(60));
            whole.push_back(msSince(start));
        }
        // Stopped at a third of the way through the detection.
        std::vector<double> stops;
        const auto into = std::chrono::duration<double, std::milli>(median(whole) / 3);
        for (int r = 0; r < runs; ++r) {
            face::DetectionWorker worker;
            if (!worker.start(face::realDetector(), true)) return 1;
            worker.handOver(pixels, size.width, size.height);
            std::this_thread::sleep_for(into);
            const auto start = Clock::now();
            worker.stop();
            stops.push_back(msSince(start));
        }
        std::printf("%-18s %5dx%-6d %14.1f %8.2f (%5.2f)\n", budget.name, size.width, size.height, median(whole),
                    median(stops), *std::max_element(stops.begin(), stops.end()));
    }
    return 0;
}
