// face-detect IMAGE... [--budget N] [--draw OUT.png]
// Runs facedetect_cnn on pictures and prints, per picture, its size, the time taken and one line
// per face: score, box and the five landmarks, in pixels of the picture the detector was given.
#include "Picture.h"
#include "face/DetectionBudget.h"
#include "face/detector/FaceDetectCnn.h"

#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

namespace {

// The caller picks the stream: --help prints to stdout and exits with 0, while a call without
// pictures goes through usage(), which prints to stderr and returns 2.
void printUsage(std::FILE* to) {
    std::fprintf(to,
                 "usage: face-detect IMAGE... [--budget PIXELS] [--draw OUT.png]\n"
                 "  --budget PIXELS  scale each picture down to that many pixels first, as the\n"
                 "                   plugin's readback does (76800, 230400, 518400, 921600, 2073600)\n"
                 "  --draw OUT.png   write the picture with boxes and landmarks (OUT-2.png, ... for\n"
                 "                   further pictures)\n");
}

int usage() {
    printUsage(stderr);
    return 2;
}

// Puts the picture's one-based number before the last dot, or at the end when there is no dot:
// with OUT.png, index 0 keeps OUT.png and index 1 gives OUT-2.png.
std::string drawPath(const std::string& base, size_t index) {
    if (index == 0) return base;
    const size_t dot = base.find_last_of('.');
    const std::string suffix = "-" + std::to_string(index + 1);
    return dot == std::string::npos ? base + suffix : base.substr(0, dot) + suffix + base.substr(dot);
}

// One result record widened to int. Landmark k has its x at marks[2 * k] and its y at marks[2 * k
// + 1].
struct Face {
    int score, x, y, w, h;
    int marks[10];
};

// Copies the faces out of the raw result, which is an int holding their number with 16-bit records
// directly behind it. The copies stay valid when the result buffer is reused for the next picture.
// A null count gives an empty list.
std::vector<Face> readResults(const int* count) {
    std::vector<Face> faces;
    if (!count) return faces;
    const auto* records = reinterpret_cast<const int16_t*>(count + 1);
    for (int i = 0; i < *count; ++i) {
        // The stride is the library's record length; of each record the first 15 values are used:
        // score, x, y, width, height and ten landmark coordinates.
        const int16_t* r = records + i * FACEDETECT_RECORD_SHORTS;
        Face f{r[0], r[1], r[2], r[3], r[4], {}};
        for (int k = 0; k < 10; ++k) f.marks[k] = r[5 + k];
        faces.push_back(f);
    }
    return faces;
}

// A red box per face and the landmarks in blue, green, yellow, magenta and orange (eyes, nose,
// mouth corners, in record order).
void draw(detector_tools::Picture& picture, const std::vector<Face>& faces) {
    // Integer division: widths below 1280 give 1 pixel, 1280 gives 2 and 1920 gives 3. The discs
    // take twice this as their radius.
    const int thick = std::max(1, picture.width / 640);
    const detector_tools::Bgr colours[5] = {{255, 0, 0}, {0, 255, 0}, {0, 255, 255}, {255, 0, 255}, {0, 128, 255}};
    for (const Face& f : faces) {
        detector_tools::drawRectangle(picture, f.x, f.y, f.w, f.h, {0, 0, 255}, thick);
        for (int k = 0; k < 5; ++k)
            detector_tools::drawDisc(picture, f.marks[2 * k], f.marks[2 * k + 1], 2 * thick, colours[k]);
    }
}

}  // namespace

int main(int argc, char** argv) {
    std::vector<std::string> images;
    long budget = 0;
    std::string drawTo;
    for (int i = 1; i < argc; ++i) {
        // A flag with a value matches only when another argument follows, so a trailing --budget
        // or --draw falls through to the unknown-flag error.
        if (!std::strcmp(argv[i], "--budget") && i + 1 < argc) {
            char* end = nullptr;
            budget = std::strtol(argv[++i], &end, 10);
            // A character left over after the number, as in 640x, is refused through end; an empty
            // argument leaves nothing over and is refused because it yields 0.
            if (*end || budget <= 0) {
                std::fprintf(stderr, "face-detect: --budget wants a positive number of pixels\n");
                return 2;
            }
        } else if (!std::strcmp(argv[i], "--draw") && i + 1 < argc) {
            drawTo = argv[++i];
        } else if (!std::strcmp(argv[i], "--help")) {
            printUsage(stdout);
            // A lone "-" is not taken for a flag and goes into the list of pictures.
            return 0;
        } else if (argv[i][0] == '-' && argv[i][1]) {
            std::fprintf(stderr, "face-detect: unknown flag %s (flags: --budget PIXELS, --draw OUT.png, --help)\n",
                         argv[i]);
            return 2;
        } else {
            images.push_back(argv[i]);
        }
    }
    if (images.empty()) return usage();

    // Becomes 1 once any picture fails and stays so, while the remaining pictures are still
    // processed.
    int status = 0;
    std::vector<unsigned char> buffer(FACEDETECT_RESULT_BUFFER_BYTES);
    for (size_t n = 0; n < images.size(); ++n) {
        const std::string& path = images[n];
        detector_tools::Picture picture = detector_tools::readPicture(path);
        if (picture.empty()) {
            std::fprintf(stderr, "face-detect: %s: cannot be read as a picture\n", path.c_str());
            status = 1;
            continue;
        }
        // A budget of 0 means the flag was not given. The scaled picture replaces the one read, so
        // the printed size, the coordinates and the drawing all refer to the scaled pixels.
        if (budget > 0) {
            const auto size = face::readbackSize(picture.width, picture.height, budget);
            picture = detector_tools::scaled(picture, size.width, size.height);
        }
        // The time covers the detector call alone, without reading or scaling the picture.
        const auto start = std::chrono::steady_clock::now();
        const int* count = facedetect_cnn(buffer.data(), picture.pixels.data(), picture.width, picture.height,
                                          static_cast<int>(picture.step()));
        const double ms = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
        if (!count) {
            std::fprintf(stderr, "face-detect: %s: the detector rejected the picture\n", path.c_str());
            status = 1;
            continue;
        }
        const std::vector<Face> faces = readResults(count);
        std::printf("%s %dx%d: %zu face%s in %.1f ms\n", path.c_str(), picture.width, picture.height, faces.size(),
                    faces.size() == 1 ? "" : "s", ms);
        for (const Face& f : faces) {
            std::printf("  score %3d  box %d %d %d %d  eyes %d,%d %d,%d  nose %d,%d  mouth %d,%d %d,%d\n", f.score,
                        f.x, f.y, f.w, f.h, f.marks[0], f.marks[1], f.marks[2], f.marks[3], f.marks[4], f.marks[5],
                        f.marks[6], f.marks[7], f.marks[8], f.marks[9]);
        }
        if (!drawTo.empty()) {
            draw(picture, faces);
            // Numbered by position on the command line, so a skipped picture still uses up its
            // number: if the first cannot be read, the second is written as OUT-2.png.
            const std::string out = drawPath(drawTo, n);
            if (!detector_tools::writePng(out, picture)) {
                std::fprintf(stderr, "face-detect: cannot write %s\n", out.c_str());
                status = 1;
            }
        }
    }
    return status;
}
