// A stand-in for the face detector, for tests and benchmarks: it "finds" chosen faces in any
// picture, with upright landmarks that pass the plausibility test, in the detector's own result
// layout. It counts its calls and how many run at the same time, and can hold every call until
// released, to keep a worker busy on purpose. Like the real detector, it ends a call at once when
// the worker's stop request comes (returning null).
#pragma once

#include "face/DetectorCall.h"

#include <chrono>
#include <memory>
#include <vector>

namespace orvtest {

// A face in normalised picture coordinates (y upwards), score 0..100, its landmarks turned by
// `roll` radians (anticlockwise on the picture) about the box's centre.
struct StubFace {
    float x0, y0, x1, y1;
    int score = 90;
    float roll = 0.0f;
};

// 24 faces of mixed sizes overlapping one another as in a photographed crowd, a few of them
// tilted, all inside the picture.
std::vector<StubFace> overlappingCrowd();

class StubDetector {
public:
    StubDetector();

    // The faces every later call finds.
    void setFaces(std::vector<StubFace> faces);
    // From now on, instead: one face over the bounding box of the picture's white pixels (all
    // three channels above 200), none when there are none; for tests of where the picture
    // handed to the detector came from.
    void findWhiteBox();
    // The call to hand to Face::UseDetector (shares this stub's state).
    face::DetectorCall call() const;

    // Calls made so far, calls running now, and the most that ever ran at once.
    int calls() const;
    int running() const;
    int mostAtOnce() const;
    // Calls ended by a stop request.
    int stopped() const;

    // While held, calls wait inside the detector until released, or at most `limit`: a call that
    // runs out its limit (which only a fault would let happen) is counted by outwaited().
    void hold(std::chrono::milliseconds limit = std::chrono::hours(1));
    void release();
    int outwaited() const;

private:
    struct State;
    std::shared_ptr<State> state_;
};

}  // namespace orvtest
