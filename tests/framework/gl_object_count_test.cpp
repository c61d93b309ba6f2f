// Every GL object an instance makes is deleted by its clean hook: an instance is set up, renders
// every look with every framework feature on (debris, echoes, reveal, the scaled target, pass
// timing and the performance log, switched on by the fixture), is cleaned up, and
// the live objects of every kind are back at their count before set-up.
//
// Objects are counted by wrapping GLEW's entry points that make and delete them; textures, whose
// entry points GLEW does not wrap, by asking the context which names are textures.
#include "GLTest.h"
#include "HostFrame.h"
#include "StubDetector.h"
#include "TestEffects.h"
#include "TestPicture.h"
#include "face/Face.h"
#include "framework/FXBase.h"

#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <iterator>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <utility>
#include <vector>

namespace {

// Live names made while counting, and how many were made, per kind.
std::map<std::string, std::set<uintptr_t>> g_live;
std::map<std::string, int> g_made;

void made(const char* kind, GLsizei n, const GLuint* names) {
    for (GLsizei i = 0; i < n; ++i)
        if (names[i]) {
            g_live[kind].insert(names[i]);
            ++g_made[kind];
        }
}
void deleted(const char* kind, GLsizei n, const GLuint* names) {
    for (GLsizei i = 0; i < n; ++i) g_live[kind].erase(names[i]);
}

// The real entry points while the counting ones stand in for them.
struct RealEntryPoints {
    PFNGLCREATEPROGRAMPROC createProgram;
    PFNGLDELETEPROGRAMPROC deleteProgram;
    PFNGLCREATESHADERPROC createShader;
    PFNGLDELETESHADERPROC deleteShader;
    PFNGLFENCESYNCPROC fenceSync;
    PFNGLDELETESYNCPROC deleteSync;
};
RealEntryPoints g_real;

// The kinds made and deleted as arrays of names (glGen* / glDelete*), all of one signature.
using GenNames = void(GLAPIENTRY*)(GLsizei, GLuint*);
using DeleteNames = void(GLAPIENTRY*)(GLsizei, const GLuint*);
struct NameArrayKind {
    const char* kind;
    GenNames* gen;        // GLEW's entry point
    DeleteNames* remove;  // GLEW's entry point
    GenNames realGen = nullptr;
    DeleteNames realRemove = nullptr;
};
NameArrayKind g_nameArrays[] = {
    {"framebuffers", &__glewGenFramebuffers, &__glewDeleteFramebuffers},
    {"buffers", &__glewGenBuffers, &__glewDeleteBuffers},
    {"vertex arrays", &__glewGenVertexArrays, &__glewDeleteVertexArrays},
    {"queries", &__glewGenQueries, &__glewDeleteQueries},
};
template <size_t K>
void GLAPIENTRY countGen(GLsizei n, GLuint* names) {
    g_nameArrays[K].realGen(n, names);
    made(g_nameArrays[K].kind, n, names);
}
template <size_t K>
void GLAPIENTRY countDelete(GLsizei n, const GLuint* names) {
    deleted(g_nameArrays[K].kind, n, names);
    g_nameArrays[K].realRemove(n, names);
}
template <size_t... K>
void countNameArrays(std::index_sequence<K...>) {
    ((g_nameArrays[K].realGen = *g_nameArrays[K].gen, *g_nameArrays[K].gen = countGen<K>,
      g_nameArrays[K].realRemove = *g_nameArrays[K].remove, *g_nameArrays[K].remove = countDelete<K>),
     ...);
}

GLuint GLAPIENTRY countCreateProgram() {
    const GLuint name = g_real.createProgram();
    made("programs", 1, &name);
    return name;
}
void GLAPIENTRY countDeleteProgram(GLuint name) {
    deleted("programs", 1, &name);
    g_real.deleteProgram(name);
}
GLuint GLAPIENTRY countCreateShader(GLenum type) {
    const GLuint name = g_real.createShader(type);
    made("shaders", 1, &name);
    return name;
}
void GLAPIENTRY countDeleteShader(GLuint name) {
    deleted("shaders", 1, &name);
    g_real.deleteShader(name);
}
GLsync GLAPIENTRY countFenceSync(GLenum condition, GLbitfield flags) {
    const GLsync sync = g_real.fenceSync(condition, flags);
    if (sync) {
        g_live["syncs"].insert(reinterpret_cast<uintptr_t>(sync));
        ++g_made["syncs"];
    }
    return sync;
}
void GLAPIENTRY countDeleteSync(GLsync sync) {
    g_live["syncs"].erase(reinterpret_cast<uintptr_t>(sync));
    g_real.deleteSync(sync);
}

// Puts the counting entry points in place for its lifetime.
class CountingEntryPoints {
public:
    CountingEntryPoints() {
        g_live.clear();
        g_made.clear();
        g_real = {__glewCreateProgram, __glewDeleteProgram, __glewCreateShader,
                  __glewDeleteShader,  __glewFenceSync,     __glewDeleteSync};
        __glewCreateProgram = countCreateProgram;
        __glewDeleteProgram = countDeleteProgram;
        __glewCreateShader = countCreateShader;
        __glewDeleteShader = countDeleteShader;
        __glewFenceSync = countFenceSync;
        __glewDeleteSync = countDeleteSync;
        countNameArrays(std::make_index_sequence<std::size(g_nameArrays)>());
    }
    ~CountingEntryPoints() {
        __glewCreateProgram = g_real.createProgram;
        __glewDeleteProgram = g_real.deleteProgram;
        __glewCreateShader = g_real.createShader;
        __glewDeleteShader = g_real.deleteShader;
        __glewFenceSync = g_real.fenceSync;
        __glewDeleteSync = g_real.deleteSync;
        for (NameArrayKind& k : g_nameArrays) {
            *k.gen = k.realGen;
            *k.remove = k.realRemove;
        }
    }
    CountingEntryPoints(const CountingEntryPoints&) = delete;
    CountingEntryPoints& operator=(const CountingEntryPoints&) = delete;
};

// Names below this that are textures (Mesa hands out small consecutive names).
int liveTextures() {
    int count = 0;
    for (GLuint name = 1; name < 20000; ++name) count += glIsTexture(name) == GL_TRUE;
    return count;
}

class StubbedFace : public Face {
public:
    StubbedFace() { UseSyncMode(true); }
};

// A moving soft disc on a half-transparent gradient.
std::vector<uint8_t> picture(int w, int h, int frame) {
    return orvtest::colourPicture(w, h, 0, [=](int x, int y) {
        return std::hypot(x - (w * 0.3f + 3.0f * frame), y - h * 0.5f) < h * 0.3f ? 1.0f : 0.4f;
    }, 100);
}

struct Step {
    std::vector<std::pair<const char*, float>> controls;
    int frames;
};

class GLObjectCount : public orvtest::GLTest {
protected:
    // Pass timing and the performance log read their switches when the first instance is made;
    // the log's folder lies under the build tree.
    void SetUp() override {
        GLTest::SetUp();
        const std::string home = ORV_BINARY_DIR "/test-out/gl-object-count-home";
        std::filesystem::create_directories(home);
        setenv("HOME", home.c_str(), 1);
        setenv("FX_PASS_TIMES", "1", 1);
        setenv("FX_PERF", "1", 1);
    }
    // Sets up the effect, runs the steps on a moving input, cleans up; then nothing it made lives.
    void expectEverythingDeleted(FXBase& effect, const std::vector<Step>& steps, std::vector<const char*> kinds) {
        constexpr int kW = 64, kH = 40;
        orvtest::HostFrame host(kW, kH);
        const int texturesBefore = liveTextures();
        {
            CountingEntryPoints counting;
            FFGLViewportStruct viewport{0, 0, kW, kH};
            ASSERT_EQ(effect.InitGL(&viewport), ffgl::kSuccess);
            int frame = 0;
            for (const Step& step : steps) {
                for (const auto& [name, value] : step.controls) {
                    ASSERT_NE(effect.GetParam(name), nullptr) << name;
                    effect.GetParam(name)->setValue(value);
                }
                for (int i = 0; i < step.frames; ++i, ++frame) {
                    host.setInput(kW, kH, picture(kW, kH, frame).data());
                    effect.SetTime(1.0 + frame / 30.0);
                    ASSERT_TRUE(host.process(effect));
                }
            }
            // Every kind was made, so a kind whose deletes went missing would show.
            for (const char* kind : kinds) EXPECT_GT(g_made[kind], 0) << kind << " were never made; the count proves nothing";
            EXPECT_GT(liveTextures(), texturesBefore);
            effect.DeInitGL();
            for (const auto& [kind, names] : g_live) EXPECT_EQ(names.size(), 0u) << kind << " left after the clean hook";
        }
        EXPECT_EQ(liveTextures(), texturesBefore) << "textures left after the clean hook";
    }
};

TEST_F(GLObjectCount, TheFaceEffectDeletesEverythingItMadeWithEveryLookAndFeatureOn) {
    orvtest::StubDetector stub;
    stub.setFaces({{0.2f, 0.25f, 0.42f, 0.8f, 88}, {0.6f, 0.3f, 0.78f, 0.75f, 61}});
    StubbedFace face;
    face.UseDetector(stub.call());
    std::vector<Step> steps = {{{{"Motion_Mode", 1.0f}, {"Scope", 1.0f}, {"Studio_3D", 1.0f}}, 1}};
    for (int look = 0; look < face::kLookCount; ++look) steps.push_back({{{"Style", static_cast<float>(look)}}, 1});
    steps.push_back({{{"Debris", 0.9f}, {"Material", 2.0f}}, 3});  // debris takes the effect capture
    steps.push_back({{{"Material", 0.0f}, {"Render_Scale", 3.0f}}, 2});  // the scaled target and blit
    steps.push_back({{{"Mask_Source", 1.0f}, {"Render_Scale", 1.0f}}, 1});
    expectEverythingDeleted(face, steps, {"programs", "shaders", "framebuffers", "buffers", "vertex arrays", "queries", "syncs"});
    EXPECT_GE(stub.calls(), 1);  // the readback ran, with its pack buffer and fence
}

TEST_F(GLObjectCount, AnEffectWithEveryFrameworkPassDeletesEverythingItMade) {
    fxtest::EveryPassEffect effect(true);
    expectEverythingDeleted(effect, {{{{"Motion_Mode", 1.0f}}, 3},
                                     {{{"Debris", 0.8f}, {"Material", 7.0f}}, 3},
                                     {{{"Material", 0.0f}, {"Render_Scale", 3.0f}}, 3}},
                            {"programs", "shaders", "framebuffers", "buffers", "vertex arrays", "queries"});
}

}  // namespace
