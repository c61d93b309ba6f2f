// The face-tracking effect: finds the faces of the input on a worker thread, follows them with
// stable identities, and hands them to the looks shader as face slots with label texts.
#pragma once

#include "brand/Brand.h"
#include "face/CardLayout.h"
#include "face/DetectionWorker.h"
#include "face/DetectorCall.h"
#include "face/FaceTracker.h"
#include "face/FrameReadback.h"
#include "face/LabelTexts.h"
#include "face/LookFrame.h"
#include "face/LooksShader.h"
#include "face/LooksTiles.h"
#include "framework/FXBase.h"
#include "text/LabelAtlas.h"

class Face : public Branded<FXBase> {
public:
    Face() : Face(face::TileCulling{}) {}
    // The shipped looks, culled by screen tiles or (off) with the plain loops over every face,
    // in a program per look or (off) one program for them all.
    explicit Face(face::TileCulling culling, face::LookPrograms programs = {});
    ~Face() override = default;

    // Test and benchmark seam: the detector the worker calls from the next initialisation on
    // (the real facedetect_cnn by default).
    void UseDetector(face::DetectorCall detector) {
        detector_ = std::move(detector);
        realDetector_ = false;
    }
    // Lock-step detection on or off from the next frame on (FX_FACE_SYNC at construction).
    void UseSyncMode(bool on) { sync_ = on; }

    const std::vector<face::FaceTrack>& Tracks() const { return tracker_.tracks(); }
    const face::FrameReadback& Readback() const { return readback_; }

protected:
    // A face effect drawing `looksCode` in place of the shipped looks (for tests of the slots),
    // with the looks' tile table when `tileTable`.
    explicit Face(const std::string& looksCode, bool tileTable = false);

    FFResult Init() override;
    FFResult Render(ProcessOpenGLStruct* frame) override;
    void Clean() override;
    int MainVariant() const override;
    void OnMainUniforms(ffgl::GlProgram& program) override;
    void OnMainDrawn() override;
    // The face effect shows the logo only; it has no brand text lines.
    void GetBrandLines(std::vector<std::string>& lines) override {}

    // The render hook's work before the frame pipeline: the readback step, then the tracker.
    void ReadbackStep(const FFGLTextureStruct& input);
    void TrackStep();

private:
    void AddFaceControls();
    std::string TextValue(const char* name) const;

    face::DetectorCall detector_;
    bool realDetector_ = true;
    bool sync_ = false;
    face::FrameReadback readback_;
    face::DetectionWorker worker_;
    face::FaceTracker tracker_;
    uint64_t seenGeneration_ = 0;
    std::vector<face::FaceDetection> published_;

    face::NameBook names_;
    face::LookState lookState_;
    text::LabelAtlas labelAtlas_;
    bool tileTable_ = false;
    face::LooksTiles tiles_;
};
