// The labelled photographs of the detector's benchmark and tests (bench/data/faces.csv): one
// face box per line, in pixels of the full-size photo, keyed by "face-api/NAME" (the npm package
// @vladmandic/face-api's demo folder) or "facedetect/NAME" (Debian's facedetect examples).
#pragma once

#include "Picture.h"

#include <string>
#include <vector>

namespace detector_tools {

struct Box {
    double x0, y0, x1, y1;
};

// Intersection over union; 0 for boxes without area.
double intersectionOverUnion(const Box& a, const Box& b);

struct LabelledPhoto {
    std::string key, path;
    Picture picture;  // empty when the file cannot be read
    std::vector<Box> faces;
};

// The photos in the order the file first names them.
std::vector<LabelledPhoto> loadLabelledPhotos(const std::string& csvPath, const std::string& faceApiDemoFolder,
                                              const std::string& facedetectExamplesFolder);

}  // namespace detector_tools
