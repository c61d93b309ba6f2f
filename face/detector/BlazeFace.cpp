/*
 * Builds one inference session, checks that its inputs and outputs have the expected shapes, and
 * decodes its raw output into boxes and keypoints. The decoding depends on agreement between the
 * order of the anchor table, the order of the heads (finer grid first) and the order in which
 * outputs are requested. After construction the members are only read, so concurrent runs need no
 * lock here. Statuses from the runtime go through `check`, and small owner objects release
 * temporary handles on every way out.
 */
#include "BlazeFace.h"

#include <algorithm>
#include <cmath>
#include <stdexcept>

namespace detector {
namespace {

// A centre as a fraction of the input square's side, from 0 to 1.
struct Anchor {
    float x, y;
};

// Anchor centres of the two output heads: a 16 x 16 grid with 2 anchors per cell, then an 8 x 8
// grid with 6 per cell; the anchors of a cell vary fastest, then x, then y.
const std::vector<Anchor>& anchors() {
    // Built on first use; if several threads arrive together, the language lets one build it while
    // the others wait.
    static const std::vector<Anchor> table = [] {
        std::vector<Anchor> a;
        const struct { int grid, perCell; } layers[] = {{16, 2}, {8, 6}};
        // Entry 35, for example, is the second anchor of cell x = 1, y = 1 in the first grid, as
        // (1 * 16 + 1) * 2 + 1 = 35; its centre is 1.5 / 16 = 0.09375 both ways.
        for (const auto& layer : layers)
            for (int y = 0; y < layer.grid; ++y)
                for (int x = 0; x < layer.grid; ++x)
                    for (int k = 0; k < layer.perCell; ++k)
                        a.push_back({(x + 0.5f) / layer.grid, (y + 0.5f) / layer.grid});
        return a;
    }();
    return table;
}

// 16 x 16 x 2 and 8 x 8 x 6: these must match the layers in `anchors`, because `detect` uses them
// to step through that table.
constexpr int64_t kHeadAnchors[2] = {512, 384};
// Four box values, then an x and a y for each of the six keypoints.
constexpr int64_t kRegressorValues = 16;

// Turns a raw score into 0..1: a logit of 0 gives 0.5, and the 0.7 threshold lies at about 0.85.
float sigmoidOfClipped(float logit) {
    logit = std::clamp(logit, -100.0f, 100.0f);
    return 1.0f / (1.0f + std::exp(-logit));
}

// Owners of the runtime's objects that live only while the session is built or run.
template <typename T>
using ReleaseFunction = void(ORT_API_CALL*)(T*);

// The release function is an entry of the runtime's function table, fixed at compile time and
// called through `api`. Creation calls write straight into `p`; while it is null the destructor
// releases nothing. Copying is deleted because two owners would release the same object twice.
template <typename T, ReleaseFunction<T> OrtApi::*release>
struct Owned {
    const OrtApi& api;
    T* p = nullptr;
    explicit Owned(const OrtApi& a) : api(a) {}
    ~Owned() {
        if (p) (api.*release)(p);
    }
    Owned(const Owned&) = delete;
    Owned& operator=(const Owned&) = delete;
};
using SessionOptions = Owned<OrtSessionOptions, &OrtApi::ReleaseSessionOptions>;
using TypeInfo = Owned<OrtTypeInfo, &OrtApi::ReleaseTypeInfo>;
using Value = Owned<OrtValue, &OrtApi::ReleaseValue>;
using RunOptions = Owned<OrtRunOptions, &OrtApi::ReleaseRunOptions>;

// The name and float tensor shape of one input or output.
struct Port {
    std::string name;
    std::vector<int64_t> shape;
};

Port port(const OnnxRuntime& runtime, const OrtSession* session, size_t index, bool output) {
    const OrtApi& api = runtime.api();
    OrtAllocator* allocator = nullptr;
    runtime.check(api.GetAllocatorWithDefaultOptions(&allocator));
    char* name = nullptr;
    runtime.check(output ? api.SessionGetOutputName(session, index, allocator, &name)
                         : api.SessionGetInputName(session, index, allocator, &name));
    Port p;
    p.name = name;
    // The runtime allocated the name, so it goes back to the same allocator once the string holds
    // a copy.
    runtime.check(api.AllocatorFree(allocator, name));

    TypeInfo info(api);
    runtime.check(output ? api.SessionGetOutputTypeInfo(session, index, &info.p)
                         : api.SessionGetInputTypeInfo(session, index, &info.p));
    // Points into `info` and is not released separately; it is valid only while `info` lives.
    const OrtTensorTypeAndShapeInfo* tensor = nullptr;
    runtime.check(api.CastTypeInfoToTensorInfo(info.p, &tensor));
    ONNXTensorElementDataType type = ONNX_TENSOR_ELEMENT_DATA_TYPE_UNDEFINED;
    size_t dims = 0;
    // The cast gives null for a port that is not a tensor; `type` then stays undefined and the
    // shape empty.
    if (tensor) {
        runtime.check(api.GetTensorElementType(tensor, &type));
        runtime.check(api.GetDimensionsCount(tensor, &dims));
    }
    if (type != ONNX_TENSOR_ELEMENT_DATA_TYPE_FLOAT) return p;  // no shape: matches nothing
    // Sized first because the runtime fills the caller's buffer. A dimension the model leaves open
    // comes back as -1 and so equals none of the expected ones.
    p.shape.resize(dims);
    runtime.check(api.GetDimensions(tensor, p.shape.data(), dims));
    return p;
}

}  // namespace

BlazeFace::BlazeFace(std::shared_ptr<const OnnxRuntime> runtime, std::string_view onnxBytes)
    : runtime_(std::move(runtime)) {
    const OnnxRuntime& rt = *runtime_;
    const OrtApi& api = rt.api();
    // A constructor that throws gets no destructor call, so the two raw handles have to be
    // released in the handler below.
    try {
        SessionOptions options(api);
        rt.check(api.CreateSessionOptions(&options.p));
        // One thread per run: the caller's own. The plugin runs up to two detections at once on
        // its own threads.
        rt.check(api.SetIntraOpNumThreads(options.p, 1));
        rt.check(api.SetInterOpNumThreads(options.p, 1));
        rt.check(api.SetSessionExecutionMode(options.p, ORT_SEQUENTIAL));
        rt.check(api.SetSessionGraphOptimizationLevel(options.p, ORT_ENABLE_ALL));
        rt.check(api.CreateSessionFromArray(rt.env(), onnxBytes.data(), onnxBytes.size(), options.p, &session_));
        rt.check(api.CreateCpuMemoryInfo(OrtArenaAllocator, OrtMemTypeDefault, &memory_));

        size_t inputs = 0, outputs = 0;
        rt.check(api.SessionGetInputCount(session_, &inputs));
        rt.check(api.SessionGetOutputCount(session_, &outputs));
        // With any other number of inputs the port stays empty, and its empty shape fails the same
        // test as a wrong one.
        const Port input = inputs == 1 ? port(rt, session_, 0, false) : Port{};
        if (input.shape != std::vector<int64_t>{1, kInputSide, kInputSide, 3})
            throw std::runtime_error("the face model does not take one 1 x 256 x 256 x 3 picture");
        inputName_ = input.name;
        // The outputs carry no dependable names; they are told apart by shape.
        for (size_t i = 0; i < outputs; ++i) {
            const Port out = port(rt, session_, i, true);
            for (int head = 0; head < 2; ++head) {
                // A 1 x 512 x 1 output becomes the first head's scores, a 1 x 384 x 16 output the
                // second head's regressors. Other shapes are ignored.
                if (out.shape == std::vector<int64_t>{1, kHeadAnchors[head], 1}) scoreNames_[head] = out.name;
                if (out.shape == std::vector<int64_t>{1, kHeadAnchors[head], kRegressorValues})
                    regressorNames_[head] = out.name;
            }
        }
        // A name still empty means that no output had that shape.
        for (int head = 0; head < 2; ++head)
            if (scoreNames_[head].empty() || regressorNames_[head].empty())
                throw std::runtime_error("the face model lacks the outputs of its detection heads");
    } catch (...) {
        // Either handle may still be null, depending on which step failed.
        if (memory_) api.ReleaseMemoryInfo(memory_);
        if (session_) api.ReleaseSession(session_);
        throw;
    }
}

// Runs only after a completed constructor, so both handles exist. `runtime_` is destroyed after
// this body and therefore outlives the releases.
BlazeFace::~BlazeFace() {
    const OrtApi& api = runtime_->api();
    api.ReleaseMemoryInfo(memory_);
    api.ReleaseSession(session_);
}

std::vector<FaceCandidate> BlazeFace::detect(const float* input, RunStop* stop) const {
    const OnnxRuntime& rt = *runtime_;
    const OrtApi& api = rt.api();
    const int64_t shape[4] = {1, kInputSide, kInputSide, 3};
    // Wraps the caller's buffer without copying it, so the buffer must stay valid and unchanged
    // until the run ends.
    Value in(api);
    // The runtime only reads the input; the C API merely lacks a const version of this call.
    rt.check(api.CreateTensorWithDataAsOrtValue(memory_, const_cast<float*>(input), kInputValues * sizeof(float),
                                                shape, 4, ONNX_TENSOR_ELEMENT_DATA_TYPE_FLOAT, &in.p));
    const char* inputNames[1] = {inputName_.c_str()};
    const OrtValue* inputs[1] = {in.p};
    // Scores and regressors alternate by head, so the results of `head` are found at 2 * head and
    // 2 * head + 1 below.
    const char* outputNames[4] = {scoreNames_[0].c_str(), regressorNames_[0].c_str(), scoreNames_[1].c_str(),
                                  regressorNames_[1].c_str()};
    // Null entries ask the runtime to allocate the outputs itself.
    OrtValue* produced[4] = {};
    RunOptions options(api);
    rt.check(api.CreateRunOptions(&options.p));
    OrtStatus* status = nullptr;
    {
        // A stop request terminates the run; the runtime then returns an error status.
        OrtRunOptions* running = options.p;
        // The hook's scope ends right after the run, before `options` is released, because its
        // callback uses that object.
        const RunStop::Hook hook(stop, [&api, running] {
            if (OrtStatus* ended = api.RunOptionsSetTerminate(running)) api.ReleaseStatus(ended);
        });
        status = api.Run(session_, options.p, inputNames, inputs, 1, outputNames, 4, produced);
    }
    // Ownership is taken before the status is checked, so outputs are released even when the check
    // throws.
    Value outputs[4] = {Value(api), Value(api), Value(api), Value(api)};
    for (int i = 0; i < 4; ++i) outputs[i].p = produced[i];
    rt.check(status);

    std::vector<FaceCandidate> faces;
    const std::vector<Anchor>& anchorTable = anchors();
    // Where the current head's anchors start in the shared table: 0, then 512.
    size_t firstAnchor = 0;
    for (int head = 0; head < 2; ++head) {
        float* s = nullptr;
        float* r = nullptr;
        // Both pointers lead into tensors owned by `outputs`, so results are copied into `faces`
        // before those go.
        rt.check(api.GetTensorMutableData(outputs[2 * head].p, reinterpret_cast<void**>(&s)));
        rt.check(api.GetTensorMutableData(outputs[2 * head + 1].p, reinterpret_cast<void**>(&r)));
        const int count = static_cast<int>(kHeadAnchors[head]);
        for (int i = 0; i < count; ++i) {
            const float score = sigmoidOfClipped(s[i]);
            // Written as a negation so that a NaN score is skipped too.
            if (!(score >= kScoreThreshold)) continue;
            const Anchor& anchor = anchorTable[firstAnchor + i];
            const float* v = r + i * kRegressorValues;
            // The network gives offsets and sizes in input pixels; dividing by 256 brings them to
            // the anchors' 0..1 scale.
            const float scale = 1.0f / kInputSide;
            // With an anchor at 0.09375, an offset of 8 pixels puts the centre at 0.125; a width
            // of 64 pixels is 0.25, so the box runs from 0 to 0.25.
            const float cx = anchor.x + v[0] * scale, cy = anchor.y + v[1] * scale;
            const float w = v[2] * scale, h = v[3] * scale;
            FaceCandidate f;
            f.score = score;
            // Edges are not clamped, so a box near the border can reach outside 0..1.
            f.x0 = cx - w / 2;
            f.y0 = cy - h / 2;
            f.x1 = cx + w / 2;
            f.y1 = cy + h / 2;
            // Keypoints are offsets from the anchor, not from the box centre; the last one reads
            // v[14] and v[15].
            for (int k = 0; k < KeypointCount; ++k)
                f.keypoints[k] = {anchor.x + v[4 + 2 * k] * scale, anchor.y + v[5 + 2 * k] * scale};
            faces.push_back(f);
        }
        firstAnchor += count;
    }
    return faces;
}

}  // namespace detector
