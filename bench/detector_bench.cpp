// bench-detector [--runs N]
// For each `Detection` budget: the median single-thread time of facedetect_cnn on the readback
// of a 1920 x 1080 frame, the recall and false finds on the labelled photographs
// (bench/data/faces.csv) scaled as the readback would scale them, and the smallest face of a
// 1920 x 1080 frame that is still found.
#include "face/detector/FaceDetectCnn.h"
#include "face/DetectionBudget.h"
#include "face/detector/tools/LabelledPhotos.h"
#include "face/detector/tools/Picture.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

namespace {

using detector_tools::Box;
using face::kDetectionBudgets;
using detector_tools::LabelledPhoto;
using detector_tools::Picture;
using face::readbackSize;

// Runs the network once and returns its finds as corner boxes in pixels of the picture passed in.
// The result buffer is static and every call writes to it again, so the boxes are copied out
// before returning and two calls must not overlap. The time stored in ms covers the network call
// alone, not the unpacking of records.
std::vector<Box> detect(const Picture& bgr, double* ms = nullptr) {
    static std::vector<unsigned char> buffer(FACEDETECT_RESULT_BUFFER_BYTES);
    const auto start = std::chrono::steady_clock::now();
    const int* count = facedetect_cnn(buffer.data(), const_cast<unsigned char*>(bgr.pixels.data()), bgr.width,
                                      bgr.height, static_cast<int>(bgr.step()));
    if (ms) *ms = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
    std::vector<Box> boxes;
    // A null result yields an empty list, the same as a picture without finds.
    if (!count) return boxes;
    for (int i = 0; i < *count; ++i) {
        int16_t r[FACEDETECT_RECORD_SHORTS];
        // Record i starts 4 + i * sizeof(r) bytes into the buffer. Shorts 1 to 4 hold left, top,
        // width and height, so a left of 10 with a width of 30 becomes x0 = 10, x1 = 40.
        std::memcpy(r, buffer.data() + 4 + i * sizeof(r), sizeof(r));
        boxes.push_back({double(r[1]), double(r[2]), double(r[1] + r[3]), double(r[2] + r[4])});
    }
    return boxes;
}

Picture scaledTo(const Picture& picture, long budget) {
    const auto size = readbackSize(picture.width, picture.height, budget);
    return detector_tools::scaled(picture, size.width, size.height);
}

std::vector<LabelledPhoto> loadPhotos() {
    std::vector<LabelledPhoto> photos = detector_tools::loadLabelledPhotos(
        ORV_SOURCE_DIR "/bench/data/faces.csv", ORV_FACE_API_DEMO, ORV_FACEDETECT_EXAMPLES);
    // Unreadable photographs are reported and then dropped, so their labels count neither as
    // misses nor in the total that recall is printed against.
    for (const LabelledPhoto& p : photos)
        if (p.picture.empty()) std::fprintf(stderr, "bench-detector: cannot read %s\n", p.path.c_str());
    photos.erase(std::remove_if(photos.begin(), photos.end(), [](const LabelledPhoto& p) { return p.picture.empty(); }),
                 photos.end());
    return photos;
}

// Labelled faces matched by a find (overlap at least 0.4); the rest of the finds are false.
void score(const std::vector<Box>& labels, const std::vector<Box>& found, int& hits, int& falseFinds) {
    // Each find can serve one label only. Labels choose in their listed order, and a second find
    // on a face already matched stays unused and counts as false. Both counters are added to, not
    // reset, so the caller can sum over photographs.
    std::vector<bool> used(found.size(), false);
    for (const Box& l : labels) {
        int best = -1;
        // Starting at the threshold makes it the least overlap accepted. With overlaps 0.5, 0.7
        // and 0.6 the second find wins, as the bar has risen to 0.7 by the third.
        double bestIou = 0.4;
        for (size_t j = 0; j < found.size(); ++j)
            if (!used[j] && detector_tools::intersectionOverUnion(l, found[j]) >= bestIou)
                best = static_cast<int>(j), bestIou = detector_tools::intersectionOverUnion(l, found[j]);
        if (best >= 0) used[best] = true, ++hits;
    }
    falseFinds += static_cast<int>(std::count(used.begin(), used.end(), false));
}

// A 1920 x 1080 frame with 24 copies of the portrait whose faces are `faceSize` px wide, on a
// 6 x 4 grid with a shift per copy so that faces fall on and between tile edges.
struct Centre {
    double x, y;
};

Picture smallFaceFrame(const Picture& portrait, int faceSize, std::vector<Centre>& centres) {
    Picture frame(1920, 1080, {110, 120, 130});
    // For faceSize 16 the scale is about 0.085, which turns a portrait 512 px wide into one of 44
    // px.
    const double scale = faceSize / 188.0;  // the portrait's face is 188 px wide
    const Picture small = detector_tools::scaled(portrait, static_cast<int>(std::lround(portrait.width * scale)),
                                                 static_cast<int>(std::lround(portrait.height * scale)));
    centres.clear();
    for (int j = 0; j < 4; ++j)
        for (int i = 0; i < 6; ++i) {
            // Cells are 320 x 270 px, and each centre is moved from the middle of its cell by -37,
            // 0 or 37 px across and -29, 0 or 29 px down. Copy i = 1, j = 0 lands at (480, 164).
            const Centre centre{160.0 + 320 * i + 37 * ((i + j) % 3) - 37, 135.0 + 270 * j + 29 * ((i * 2 + j) % 3) - 29};
            // Puts the point (268, 221) of the unscaled portrait on the centre, to within a pixel,
            // so finds can be compared with the centres directly.
            detector_tools::paste(small, frame, int(centre.x - 268 * scale), int(centre.y - 221 * scale));
            centres.push_back(centre);
        }
    return frame;
}

}  // namespace

int main(int argc, char** argv) {
    int runs = 7;
    for (int i = 1; i < argc; ++i) {
        if (!std::strcmp(argv[i], "--runs") && i + 1 < argc) {
            // Text that is not a number reads as 0 and is raised to 1, so there is always a time
            // to take the median of.
            runs = std::max(1, std::atoi(argv[++i]));
        } else if (!std::strcmp(argv[i], "--help")) {
            std::puts("usage: bench-detector [--runs N]\n"
                      "  time and recall of the face detector per Detection budget over the labelled\n"
                      "  photographs; each time is the median of N single-thread runs (default 7)");
            return 0;
        } else {
            std::fprintf(stderr, "bench-detector: unknown argument %s (flags: --runs N, --help)\n", argv[i]);
            return 2;
        }
    }

    const std::vector<LabelledPhoto> photos = loadPhotos();
    const Picture portrait = detector_tools::readPicture(ORV_FACEDETECT_EXAMPLES "/grace_hopper_512x512.jpg");
    if (photos.empty() || portrait.empty()) {
        std::fprintf(stderr, "bench-detector: the photographs are missing (run scripts/setup.sh)\n");
        return 1;
    }
    int labelled = 0;
    for (const LabelledPhoto& p : photos) labelled += static_cast<int>(p.faces.size());

    // The timing frame: a group photo cut to 16:9, as a 1920 x 1080 host frame.
    Picture frame;
    {
        // The first photograph in the list supplies the timing frame. A 1600 x 1200 one keeps a
        // middle band 900 px high, cut from y = 150.
        const Picture& group = photos.front().picture;
        const int h = group.width * 9 / 16;
        frame = detector_tools::scaled(detector_tools::cropped(group, 0, (group.height - h) / 2, group.width, h), 1920,
                                       1080);
    }
    detect(frame);  // loads the network

    std::printf("facedetect_cnn, one thread, median of %d runs on the readback of a 1920x1080 frame;\n", runs);
    std::printf("recall on %d labelled faces in %zu photographs scaled by the same budget;\n", labelled, photos.size());
    std::printf("smallest face (px of a 1920x1080 frame) of which at least 3 in 4 are found.\n\n");
    std::printf("%-16s %-10s %10s %14s %12s %14s\n", "Detection", "readback", "median ms", "recall", "false finds",
                "smallest face");
    for (const auto& budget : kDetectionBudgets) {
        const Picture readback = scaledTo(frame, budget.pixels);
        std::vector<double> times;
        for (int r = 0; r < runs; ++r) {
            double ms = 0;
            detect(readback, &ms);
            times.push_back(ms);
        }
        std::sort(times.begin(), times.end());

        int hits = 0, falseFinds = 0;
        for (const LabelledPhoto& p : photos) {
            const Picture scaled = scaledTo(p.picture, budget.pixels);
            // Labels are in pixels of the full photograph, so finds are scaled back before
            // scoring. With sx = 2, a left edge at 100 returns to 200.
            const double sx = double(p.picture.width) / scaled.width, sy = double(p.picture.height) / scaled.height;
            std::vector<Box> found = detect(scaled);
            for (Box& b : found) b = {b.x0 * sx, b.y0 * sy, b.x1 * sx, b.y1 * sy};
            score(p.faces, found, hits, falseFinds);
        }

        int smallest = 0;
        bool firstSize = true;
        // Sizes must ascend, because the search stops at the first one that passes and reports it
        // as the smallest.
        for (int size : {12, 16, 20, 24, 28, 32, 40, 48, 56, 64, 80, 96, 128, 160}) {
            std::vector<Centre> centres;
            const Picture big = smallFaceFrame(portrait, size, centres);
            const Picture scaled = scaledTo(big, budget.pixels);
            const double s = 1920.0 / scaled.width;
            int found = 0;
            for (const Box& b : detect(scaled)) {
                const Centre c{(b.x0 + b.x1) / 2 * s, (b.y0 + b.y1) / 2 * s};
                for (const auto& want : centres)
                    if (std::hypot(c.x - want.x, c.y - want.y) < 0.3 * size) {
                        ++found;
                        break;
                    }
            }
            // Whole-number form of three quarters: 18 of the 24 copies are enough, 17 are not.
            if (found * 4 >= 3 * static_cast<int>(centres.size())) {
                smallest = size;
                break;
            }
            // Still true after the loop only if the very first size passed. The real limit may
            // then be lower, hence the "<=" in the table.
            firstSize = false;
        }
        char size[32], recall[32], small[32];
        std::snprintf(size, sizeof size, "%dx%d", readback.width, readback.height);
        std::snprintf(recall, sizeof recall, "%d/%d", hits, labelled);
        if (smallest)
            std::snprintf(small, sizeof small, "%s%d px", firstSize ? "<= " : "", smallest);
        else
            std::snprintf(small, sizeof small, "> 160 px");
        std::printf("%-16s %-10s %10.1f %14s %12d %14s\n", budget.name, size, times[times.size() / 2], recall,
                    falseFinds, small);
        // Shows each row as soon as its budget is done, even when the output goes to a pipe.
        std::fflush(stdout);
    }
    return 0;
}
