// bench-debris: what debris costs beside the effect it breaks off, per material, with 8, 32 and
// 96 live pieces, for the shipped draw (pieces listed per screen tile) and the unculled one (every
// piece at every pixel), side by side: the frames of the two are taken in turn, so a change of the
// machine's load touches both alike. Prints milliseconds (medians of the timed frames, each pass
// bounded by glFinish) and the machine's load average before and after. No assertions.
#include "HostFrame.h"
#include "bench/BenchFigures.h"
#include "face/Face.h"
#include "framework/CommonControls.h"
#include "framework/Debris.h"
#include "host/HeadlessContext.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

namespace {

using bench::Clock;
using bench::loadAverage;
using bench::median;
using bench::msSince;

constexpr const char* kUsage =
    "usage: bench-debris [--size WxH] [--frames N] [--material NAME]... [--pieces N]... [--shipped]\n"
    "  Per material and number of live pieces: the face effect's main pass, the debris stage of its\n"
    "  frame (simulation, atlas, tile pass, draw) and the draw pass alone (tile pass, mark, draw and\n"
    "  final pass, on a debris system of its own), with the ratio stage / main pass, for the shipped\n"
    "  draw and the unculled one, their frames taken in turn (each going first every other frame).\n"
    "  Medians in ms; the load average before and after. For the shipped draw also the share of the\n"
    "  frame where the draw runs (tiles listing a piece's coverage or floor shadow) and the layers it\n"
    "  draws per pixel of the frame on average (its turns: at least one wherever it runs).\n"
    "  Defaults: 1280x720, 3 timed frames (after one untimed), every material, 8, 32 and 96 pieces.\n"
    "  --material NAME  a Material option (\"Leaf Paper\", \"Gas Fire\", ...); may repeat\n"
    "  --pieces N       live pieces, 1..96; may repeat\n"
    "  --shipped        times only the shipped draw (quicker, for work on the draw)\n";

// The Material options that pick a row (every one but "None" and "Auto"), by index.
std::vector<std::pair<std::string, int>> materialOptions() {
    std::vector<std::pair<std::string, int>> out;
    for (const fx::CommonControl& c : fx::commonControls())
        if (std::string(c.name) == "Material")
            for (size_t k = 2; k < c.options.size(); ++k) out.emplace_back(c.options[k], static_cast<int>(k));
    return out;
}

// `live` pieces alive, spread over the frame on a golden-ratio lattice (some near the floor, a
// third in front of the body) and over the indices; the others dead where they lie.
void placePieces(fx::Debris& debris, int live) {
    constexpr int n = fx::Debris::kPieces;
    std::vector<float> s[4];
    for (auto& texels : s) texels.assign(4 * n, 0.0f);
    for (int k = 0; k < live; ++k) {
        const int i = k * n / live;
        const float x = std::fmod(0.5f + 0.618034f * static_cast<float>(k), 1.0f);
        const float y = 0.05f + 0.9f * (static_cast<float>(k) + 0.5f) / static_cast<float>(live);
        const float fi = static_cast<float>(i);
        const float texels[4][4] = {{x, y, 0.2f * std::sin(fi), -0.3f},
                                    {0.8f, 4.9f, 0.1f * fi, 2.0f},
                                    {0.025f, fi, 0.0f, 1.0f},
                                    {k % 3 == 0 ? -0.3f : 0.1f, 0.0f, 0.3f, 1.0f}};
        for (int t = 0; t < 4; ++t) std::copy(texels[t], texels[t] + 4, s[t].begin() + 4 * i);
    }
    for (int t = 0; t < 4; ++t) debris.writeState(t, s[t].data());
    // A picture per piece (placed pieces did not spawn, so the atlas holds none of their own).
    std::vector<uint8_t> atlas(static_cast<size_t>(fx::Debris::kAtlasWidth) * fx::Debris::kAtlasHeight * 4);
    for (size_t t = 0; t < atlas.size(); t += 4) {
        const size_t x = t / 4 % fx::Debris::kAtlasWidth, y = t / 4 / fx::Debris::kAtlasWidth;
        const size_t piece = y / 32 * 12 + x / 32;
        const uint8_t rgba[4] = {static_cast<uint8_t>(60 + piece * 37 % 190), static_cast<uint8_t>(40 + piece * 71 % 150),
                                 static_cast<uint8_t>(90 + piece * 13 % 160), 255};
        std::copy(rgba, rgba + 4, atlas.begin() + static_cast<std::ptrdiff_t>(t));
    }
    debris.writeAtlas(atlas.data());
}

// Face with the main pass timed between the hooks around its draw.
class TimedFace : public Face {
public:
    using FXBase::DebrisParticles;
    double mainMs = 0.0;
    Clock::time_point mainEnd;

protected:
    void OnMainUniforms(ffgl::GlProgram& program) override {
        Face::OnMainUniforms(program);
        glFinish();
        mainStart_ = Clock::now();
    }
    void OnMainDrawn() override {
        glFinish();
        mainMs = msSince(mainStart_);
        mainEnd = Clock::now();
        Face::OnMainDrawn();
    }

private:
    Clock::time_point mainStart_;
};

GLuint makeTexture(int width, int height, const std::vector<float>& texels) {
    GLuint texture = 0;
    glGenTextures(1, &texture);
    glBindTexture(GL_TEXTURE_2D, texture);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA32F, width, height, 0, GL_RGBA, GL_FLOAT, texels.data());
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    glBindTexture(GL_TEXTURE_2D, 0);
    return texture;
}

// One way of drawing debris: a face effect in a host frame, and a debris system of its own for
// the draw pass alone.
struct Way {
    const char* name;
    bool culled;
    std::unique_ptr<orvtest::HostFrame> host;
    std::unique_ptr<TimedFace> face;
    fx::Debris debris;
    std::vector<double> main, stage, draw;
    double listedShare = 0.0, visits = 0.0;  // of the last shipped draw
};

std::vector<float> readTable(GLuint texture, int across, int up) {
    std::vector<float> table(static_cast<size_t>(across) * up * 4);
    GLint previous = 0;
    glGetIntegerv(GL_TEXTURE_BINDING_2D, &previous);
    glBindTexture(GL_TEXTURE_2D, texture);
    glGetTexImage(GL_TEXTURE_2D, 0, GL_RGBA, GL_FLOAT, table.data());
    glBindTexture(GL_TEXTURE_2D, static_cast<GLuint>(previous));
    return table;
}

int piecesOf(const std::vector<float>& table, size_t tile) {
    int pieces = 0;
    for (int k = 0; k < 4; ++k) pieces += __builtin_popcount(static_cast<unsigned>(table[4 * tile + k]));
    return pieces;
}

// From the tile tables of the last draw: the share of the frame's pixels whose tile lists a
// piece's coverage or shadow (where the draw runs), and the layers drawn per pixel of the frame on
// average (the draw's turns over the pieces whose coverage reaches the tile; at least one where
// the draw runs, as a software renderer takes the first turn of a loop at every pixel).
void readListing(Way& way, int w, int h) {
    const fx::Debris& debris = way.debris;
    const int across = debris.tilesAcross(), up = debris.tilesUp();
    if (debris.tileTable() == 0 || across < 1 || up < 1) return;
    const std::vector<float> bodies = readTable(debris.tileTable(), across, up);
    const std::vector<float> shadows = readTable(debris.tileShadowTable(), across, up);
    double listedPixels = 0.0, turns = 0.0;
    for (int ty = 0; ty < up; ++ty)
        for (int tx = 0; tx < across; ++tx) {
            const int pixels = (std::min(w, (tx + 1) * fx::Debris::kTileSize) - tx * fx::Debris::kTileSize) *
                               (std::min(h, (ty + 1) * fx::Debris::kTileSize) - ty * fx::Debris::kTileSize);
            const size_t tile = static_cast<size_t>(ty) * across + tx;
            const int layers = piecesOf(bodies, tile);
            if (layers == 0 && piecesOf(shadows, tile) == 0) continue;
            listedPixels += pixels;
            turns += static_cast<double>(std::max(layers, 1)) * pixels;
        }
    way.listedShare = listedPixels / (static_cast<double>(w) * h);
    way.visits = turns / (static_cast<double>(w) * h);
}

struct Options {
    int w = 1280, h = 720, frames = 3;
    std::vector<std::pair<std::string, int>> materials;
    std::vector<int> pieces;
    bool shippedOnly = false;
};

// 0 when the arguments are good, else the exit status (0 after --help).
int parse(int argc, char** argv, Options& o, bool& quit) {
    quit = false;
    const auto all = materialOptions();
    for (int i = 1; i < argc; ++i) {
        const char* a = argv[i];
        const bool hasValue = i + 1 < argc;
        if (!std::strcmp(a, "--help") || !std::strcmp(a, "-h")) {
            std::fputs(kUsage, stdout);
            quit = true;
            return 0;
        } else if (!std::strcmp(a, "--frames") && hasValue) {
            o.frames = std::max(1, std::atoi(argv[++i]));
        } else if (!std::strcmp(a, "--size") && hasValue && std::sscanf(argv[++i], "%dx%d", &o.w, &o.h) == 2 &&
                   o.w > 0 && o.h > 0 && o.w <= 8192 && o.h <= 8192) {
        } else if (!std::strcmp(a, "--pieces") && hasValue) {
            const int n = std::atoi(argv[++i]);
            if (n < 1 || n > fx::Debris::kPieces) {
                std::fprintf(stderr, "bench-debris: --pieces takes 1..%d\n", fx::Debris::kPieces);
                quit = true;
                return 2;
            }
            o.pieces.push_back(n);
        } else if (!std::strcmp(a, "--material") && hasValue) {
            const std::string name = argv[++i];
            const auto found = std::find_if(all.begin(), all.end(), [&](const auto& m) { return m.first == name; });
            if (found == all.end()) {
                std::fprintf(stderr, "bench-debris: no material named \"%s\"\n", name.c_str());
                quit = true;
                return 2;
            }
            o.materials.push_back(*found);
        } else if (!std::strcmp(a, "--shipped")) {
            o.shippedOnly = true;
        } else {
            std::fputs("bench-debris: flags are --size WxH, --frames N, --material NAME, --pieces N, --shipped and --help\n",
                       stderr);
            quit = true;
            return 2;
        }
    }
    if (o.materials.empty()) o.materials = all;
    if (o.pieces.empty()) o.pieces = {8, 32, 96};
    return 0;
}

}  // namespace

int main(int argc, char** argv) {
    Options o;
    bool quit = false;
    const int status = parse(argc, argv, o, quit);
    if (quit) return status;
    headless::Context context;
    if (!context.create()) {
        std::fprintf(stderr, "no GL context: %s\n", context.error().c_str());
        return 1;
    }
    const std::string loadBefore = loadAverage();

    // A picture with an outline: a disc in the middle of a transparent frame.
    std::vector<uint8_t> picture(static_cast<size_t>(o.w) * o.h * 4, 0);
    for (int y = 0; y < o.h; ++y)
        for (int x = 0; x < o.w; ++x)
            if (std::hypot(x - o.w / 2.0, y - o.h / 2.0) < o.h / 3.0)
                for (int c = 0; c < 4; ++c)
                    picture[(static_cast<size_t>(y) * o.w + x) * 4 + c] = c == 3 ? 255 : static_cast<uint8_t>(40 * (c + 2));

    // The draw pass alone reads a grey capture and an empty field.
    std::vector<float> grey(static_cast<size_t>(o.w) * o.h * 4, 0.5f), empty(480 * 270 * 4, 0.0f);
    fx::DebrisFrame frame;
    frame.capture = makeTexture(o.w, o.h, grey);
    frame.width = o.w;
    frame.height = o.h;
    frame.field = frame.physics = makeTexture(480, 270, empty);
    frame.amount = 1.0f;
    ffgl::ScreenQuad quad;
    quad.create();

    std::vector<Way> ways(o.shippedOnly ? 1 : 2);
    ways[0].name = "shipped";
    ways[0].culled = true;
    if (!o.shippedOnly) {
        ways[1].name = "unculled";
        ways[1].culled = false;
    }
    const int wayCount = static_cast<int>(ways.size());
    FFGLViewportStruct viewport{0, 0, static_cast<GLuint>(o.w), static_cast<GLuint>(o.h)};
    for (Way& way : ways) {
        way.host = std::make_unique<orvtest::HostFrame>(o.w, o.h);
        way.host->setInput(o.w, o.h, picture.data());
        way.face = std::make_unique<TimedFace>();
        way.face->DebrisParticles().useTileCulling(way.culled);
        if (way.face->InitGL(&viewport) != ffgl::kSuccess) return 1;
        way.face->GetParam("Scope")->setValue(1.0f);
        way.face->GetParam("Debris")->setValue(1.0f);
        way.debris.useTileCulling(way.culled);
        way.debris.prepare();
    }

    std::printf("Debris at %d x %d, median of %d frames (ms), the shipped and the unculled draw in turn\n", o.w, o.h,
                o.frames);
    std::printf("| material | pieces | main pass | debris stage | draw pass | stage / main | main pass | debris stage "
                "| draw pass | stage / main | drawn pixels | turns per pixel |\n");
    std::printf("|  |  | shipped | | | | unculled | | | | shipped | |\n"
                "|---|---:|---:|---:|---:|---:|---:|---:|---:|---:|---:|---:|\n");
    std::fflush(stdout);
    int frameNumber = 0;
    for (const auto& [name, option] : o.materials) {
        for (int live : o.pieces) {
            frame.material = option - 2;
            for (Way& way : ways) {
                way.face->GetParam("Material")->setValue(static_cast<float>(option));
                way.main.clear();
                way.stage.clear();
                way.draw.clear();
            }
            for (int f = 0; f <= o.frames; ++f, ++frameNumber) {
                // The two ways take turns at going first.
                for (int w = 0; w < wayCount; ++w) {
                    Way& way = ways[(f + w) % wayCount];
                    way.face->SetTime(frameNumber / 60.0);
                    if (way.face->DebrisParticles().prepare()) placePieces(way.face->DebrisParticles(), live);
                    way.host->process(*way.face);
                    glFinish();
                    if (f == 0) continue;  // the first frame after a change compiles and allocates
                    way.main.push_back(way.face->mainMs);
                    way.stage.push_back(msSince(way.face->mainEnd));
                }
                for (int w = 0; w < wayCount; ++w) {
                    Way& way = ways[(f + w) % wayCount];
                    placePieces(way.debris, live);
                    way.debris.simulate(frame, quad);
                    glBindFramebuffer(GL_FRAMEBUFFER, way.host->framebuffer());
                    glViewport(0, 0, o.w, o.h);
                    glFinish();
                    const auto start = Clock::now();
                    way.debris.draw(frame, quad);
                    glFinish();
                    if (f > 0) way.draw.push_back(msSince(start));
                    if (way.culled) readListing(way, o.w, o.h);
                }
            }
            std::printf("| %s | %d |", name.c_str(), live);
            for (int w = 0; w < 2; ++w) {
                if (w >= wayCount) {
                    std::printf(" | | | |");
                    continue;
                }
                const Way& way = ways[w];
                const double main = median(way.main), stage = median(way.stage);
                std::printf(" %.1f | %.1f | %.1f | %.2f |", main, stage, median(way.draw), main > 0.0 ? stage / main : 0.0);
            }
            std::printf(" %.0f %% | %.2f |\n", 100.0 * ways[0].listedShare, ways[0].visits);
            std::fflush(stdout);
        }
    }
    std::printf("load average (1, 5, 15 min): %s before, %s after\n", loadBefore.c_str(), loadAverage().c_str());

    for (Way& way : ways) {
        way.face->DeInitGL();
        way.debris.release();
    }
    quad.release();
    glDeleteTextures(1, &frame.capture);
    glDeleteTextures(1, &frame.field);
    return 0;
}
