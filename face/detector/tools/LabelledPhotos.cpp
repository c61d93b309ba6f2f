/*
 * Reads face boxes from a comma-separated list and groups them by photo. Each line is parsed on
 * its own and its box is added to the photo with the same key, which is created at its first
 * appearance with a path chosen by the key's prefix. Pictures are loaded once the list is
 * complete, so each photo is decoded once however many faces it has.
 */
#include "LabelledPhotos.h"

#include <algorithm>
#include <cstdlib>
#include <fstream>
#include <sstream>

namespace detector_tools {

double intersectionOverUnion(const Box& a, const Box& b) {
    const double iw = std::max(0.0, std::min(a.x1, b.x1) - std::max(a.x0, b.x0));
    const double ih = std::max(0.0, std::min(a.y1, b.y1) - std::max(a.y0, b.y0));
    const double inter = iw * ih;
    const double uni = (a.x1 - a.x0) * (a.y1 - a.y0) + (b.x1 - b.x0) * (b.y1 - b.y0) - inter;
    return uni > 0 ? inter / uni : 0;
}

std::vector<LabelledPhoto> loadLabelledPhotos(const std::string& csvPath, const std::string& faceApiDemoFolder,
                                              const std::string& facedetectExamplesFolder) {
    std::vector<LabelledPhoto> photos;
    std::ifstream in(csvPath);
    std::string line;
    while (std::getline(in, line)) {
        // Skips blank lines, comments and the column heading; rfind at position 0 tests only the
        // start of the line.
        if (line.empty() || line[0] == '#' || line.rfind("photo,", 0) == 0) continue;
        std::stringstream fields(line);
        std::string key, v;
        std::getline(fields, key, ',');
        double b[4] = {};
        for (double& x : b) {
            std::getline(fields, v, ',');
            // Text that is not a number reads as 0.
            x = std::atof(v.c_str());
        }
        auto photo = std::find_if(photos.begin(), photos.end(), [&](const LabelledPhoto& p) { return p.key == key; });
        if (photo == photos.end()) {
            LabelledPhoto p;
            p.key = key;
            if (key.rfind("face-api/", 0) == 0)
                p.path = faceApiDemoFolder + "/" + key.substr(9);
            else if (key.rfind("facedetect/", 0) == 0)
                p.path = facedetectExamplesFolder + "/" + key.substr(11);
            else
                p.path = key;
            photos.push_back(std::move(p));
            // push_back may move the elements, so the iterator is taken afresh.
            photo = photos.end() - 1;
        }
        // The list gives a corner and a size: 10, 20, 30, 40 becomes the box (10, 20) to (40, 60).
        photo->faces.push_back({b[0], b[1], b[0] + b[2], b[1] + b[3]});
    }
    for (LabelledPhoto& p : photos) p.picture = readPicture(p.path);
    return photos;
}

}  // namespace detector_tools
