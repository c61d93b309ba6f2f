/*
 * Implements the parameter kinds on top of one float value and one text. Ranges and options pass
 * their default through their own `setValue`, so it obeys the same limits as later host values.
 * The declared GLSL type follows from the parameter type alone.
 */
#include "ffgl/Params.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

namespace ffglqs {

namespace {
// The base accessors return references, so they need an empty list that outlives the call.
const std::vector<std::string> kNone;

std::string formatNumber(float v) {
    char buffer[32];
    // Three significant digits: 0.12345 shows as "0.123" and 1234 as "1.23e+03".
    std::snprintf(buffer, sizeof buffer, "%.3g", static_cast<double>(v));
    return buffer;
}
}  // namespace

std::string Param::displayText() const { return formatNumber(value_); }
const std::vector<std::string>& Param::elements() const { return kNone; }
const std::vector<std::string>& Param::extensions() const { return kNone; }

std::string Param::uniformDeclaration() const {
    switch (type_) {
        case ffgl::kTypeBoolean:
        case ffgl::kTypeEvent:
            return "uniform bool " + name_ + ";\n";
        case ffgl::kTypeBuffer:
            return "";
        default:
            return "uniform float " + name_ + ";\n";
    }
}

ParamRange::ParamRange(std::string name, float defaultValue, float minimum, float maximum)
    : Param(std::move(name), ffgl::kTypeStandard), min_(minimum), max_(maximum) {
    setValue(defaultValue);
    defaultValue_ = value_;
}

void ParamRange::setValue(float v) {
    if (std::isnan(v)) return;
    // `std::clamp` needs ordered bounds, so a range given as 1 to 0 still works: 2 becomes 1 and
    // -1 becomes 0.
    value_ = std::clamp(v, std::min(min_, max_), std::max(min_, max_));
}

std::string ParamRange::displayText() const { return formatNumber(value_); }

ParamOption::ParamOption(std::string name, std::vector<std::string> labels, int defaultIndex)
    : Param(std::move(name), ffgl::kTypeOption), labels_(std::move(labels)) {
    setValue(static_cast<float>(defaultIndex));
    defaultValue_ = value_;
}

void ParamOption::setValue(float v) {
    if (std::isnan(v)) return;
    // Fractions are kept and rounded only in `index`. With three labels, 5 is stored as 2, while
    // 1.5 stays 1.5 and selects index 2.
    value_ = std::clamp(v, 0.0f, maximum());
}

int ParamOption::index() const {
    int i = static_cast<int>(std::lround(value_));  // halves away from zero
    return std::clamp(i, 0, labels_.empty() ? 0 : static_cast<int>(labels_.size()) - 1);
}

// `index` returns 0 even without labels, so the empty list must be caught before indexing.
std::string ParamOption::displayText() const { return labels_.empty() ? std::string() : labels_[index()]; }

ParamBool::ParamBool(std::string name, bool defaultValue) : Param(std::move(name), ffgl::kTypeBoolean) {
    value_ = defaultValue_ = defaultValue ? 1.0f : 0.0f;
}

ParamText::ParamText(std::string name, std::string defaultText) : Param(std::move(name), ffgl::kTypeText) {
    text_ = defaultText_ = std::move(defaultText);
}

ParamFile::ParamFile(std::string name, std::vector<std::string> extensions)
    : Param(std::move(name), ffgl::kTypeFile), extensions_(std::move(extensions)) {}

}  // namespace ffglqs
