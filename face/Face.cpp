#include "face/Face.h"

#include "face/LooksShader.h"
#include "face/SyncMode.h"
#include "framework/ShaderAssembly.h"
#include "face_shaders.h"
#include "platform/Platform.h"

Face::Face(face::TileCulling culling, face::LookPrograms programs)
    : Face(face::faceLooksSource(culling), culling.on) {
    // One main program per look: with one program switching between them, every pixel paid for
    // looks it does not draw.
    if (programs.perLook) SetMainVariants(face::kLookCount);
}

int Face::MainVariant() const { return OptionIndex("Style", face::kDefaultLook); }

Face::Face(const std::string& looksCode, bool tileTable)
    : detector_(face::realDetector()), sync_(face::syncModeFromEnvironment()), tileTable_(tileTable) {
    // A runtime that failed to load may have been put in place since: each new instance lets
    // the next detection try once more.
    face::retryRealDetector();
    AddFaceControls();
    SetupBrand("", "", false, 1, 0);
    if (face::anyLookHasPrePass()) EnablePreFixed(face::kMaxClones, face::kMaxFaces);
    SetupFX(face::looksConstants() + std::string(face_shaders::face_slots_glsl()) + looksCode, true, 0, 2);
}

FFResult Face::Init() {
    if (FXBase::Init() != ffgl::kSuccess) return ffgl::kFailure;
    if (!readback_.compile()) return ffgl::kFailure;
    if (tileTable_) {
        // The table pass too has a program per look when the main pass does.
        const bool perLook = MainPrograms().size() > 1;
        const auto text = [this](int look) {
            return BuildFragmentText(fx::assemblePreText(face::looksConstants() + std::string(face_shaders::face_slots_glsl()) +
                                                         face::tileTableSource(look)));
        };
        std::vector<std::string> texts;
        if (!perLook) texts.push_back(text(-1));
        for (int look = 0; perLook && look < face::kLookCount; ++look) texts.push_back(text(look));
        if (!tiles_.compile(VertexShaderText(), texts)) return ffgl::kFailure;
    }
    // The set-up already pauses the host for the programs; the runtime's load (the longer half of
    // the first detection) belongs here rather than on the worker, which a removal waits for.
    if (realDetector_) face::prepareRealDetector();
    return worker_.start(detector_, sync_) ? ffgl::kSuccess : ffgl::kFailure;
}

FFResult Face::Render(ProcessOpenGLStruct* frame) {
    if (const FFGLTextureStruct* input = FirstInput(frame); input && input->Handle != 0) {
        ReadbackStep(*input);
        TrackStep();
    }
    return FXBase::Render(frame);
}

void Face::ReadbackStep(const FFGLTextureStruct& input) {
    if (realDetector_ && !face::realDetectorUsable()) return;  // nothing could look at the picture
    face::FrameReadback::Frame f;
    f.input = &input;
    f.viewportWidth = static_cast<int>(Viewport().width);
    f.viewportHeight = static_cast<int>(Viewport().height);
    f.detectionOption = OptionIndex("Detection", face::kDefaultDetection);
    f.now = platform::monotonicNanoseconds();
    f.sync = sync_;
    readback_.perFrame(f, worker_, Quad());
}

void Face::TrackStep() {
    face::TrackerSettings s;
    s.strictFaces = ParamValue("Strict_Faces", 1.0f) > 0.5f;
    s.minConfidence = ParamValue("Min_Confidence", 0.45f);
    s.maxBoxSize = ParamValue("Max_Box_Size", 0.6f);
    s.smooth = ParamValue("Smooth", 0.6f);
    worker_.strictFaces.store(s.strictFaces, std::memory_order_relaxed);
    const bool fresh = worker_.takeNewer(seenGeneration_, published_);
    tracker_.step(s, fresh ? &published_ : nullptr);
}

void Face::Clean() {
    worker_.stop();
    readback_.release();
    labelAtlas_.release();
    tiles_.release();
    Branded<FXBase>::Clean();
}

std::string Face::TextValue(const char* name) const {
    const auto* p = GetParam(name);
    return p && p->isTextual() ? p->text() : std::string();
}
