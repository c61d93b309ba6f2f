// Host-visible parameters. A parameter keeps its value in its own units (a range's minimum to
// maximum, an option's index, 0/1 for a boolean, UTF-8 for text), and the host exchanges it in
// those same units: a range's default, value and new value are numbers inside its range.
#pragma once

#include "ffgl/FFGLTypes.h"

#include <memory>
#include <string>
#include <vector>

namespace ffglqs {

class Param {
public:
    Param(std::string name, ffgl::ParameterType type) : name_(std::move(name)), displayName_(name_), type_(type) {}
    virtual ~Param() = default;

    const std::string& name() const { return name_; }
    const std::string& displayName() const { return displayName_; }
    void setDisplayName(std::string text) { displayName_ = std::move(text); }
    const std::string& group() const { return group_; }
    void setGroup(std::string group) { group_ = std::move(group); }
    ffgl::ParameterType type() const { return type_; }
    bool visible() const { return visible_; }
    void setVisible(bool visible) { visible_ = visible; }

    bool isTextual() const { return type_ == ffgl::kTypeText || type_ == ffgl::kTypeFile; }

    // Value and default in the parameter's own units; setting clamps to what the kind allows.
    float value() const { return value_; }
    virtual void setValue(float v) { value_ = v; }
    float defaultValue() const { return defaultValue_; }
    virtual float minimum() const { return 0.0f; }
    virtual float maximum() const { return 1.0f; }
    // Text of the current value, as the host shows it.
    virtual std::string displayText() const;

    // Option elements and file extensions (empty for other kinds).
    virtual const std::vector<std::string>& elements() const;
    virtual const std::vector<std::string>& extensions() const;

    // Text kinds only.
    const std::string& text() const { return text_; }
    void setText(std::string text) { text_ = std::move(text); }
    const std::string& defaultText() const { return defaultText_; }

    // The GLSL declaration of the parameter's uniform ("" when it has none).
    std::string uniformDeclaration() const;

protected:
    std::string name_;
    std::string displayName_;
    std::string group_;
    ffgl::ParameterType type_;
    bool visible_ = true;
    float value_ = 0.0f;
    float defaultValue_ = 0.0f;
    std::string text_;
    std::string defaultText_;
};

class ParamRange : public Param {
public:
    ParamRange(std::string name, float defaultValue, float minimum, float maximum);
    void setValue(float v) override;  // clamped to the range; NaN is ignored
    float minimum() const override { return min_; }
    float maximum() const override { return max_; }
    std::string displayText() const override;

private:
    float min_, max_;
};

class ParamOption : public Param {
public:
    ParamOption(std::string name, std::vector<std::string> labels, int defaultIndex);
    void setValue(float v) override;
    float maximum() const override { return labels_.empty() ? 0.0f : static_cast<float>(labels_.size() - 1); }
    std::string displayText() const override;
    const std::vector<std::string>& elements() const override { return labels_; }
    // The current option, rounded half away from zero and clamped to the labels.
    int index() const;

private:
    std::vector<std::string> labels_;
};

class ParamBool : public Param {
public:
    ParamBool(std::string name, bool defaultValue);
    void setValue(float v) override { value_ = v > 0.5f ? 1.0f : 0.0f; }
    std::string displayText() const override { return value_ > 0.5f ? "On" : "Off"; }
};

class ParamText : public Param {
public:
    ParamText(std::string name, std::string defaultText);
    std::string displayText() const override { return text_; }
};

class ParamFile : public Param {
public:
    ParamFile(std::string name, std::vector<std::string> extensions);
    std::string displayText() const override { return text_; }
    const std::vector<std::string>& extensions() const override { return extensions_; }

private:
    std::vector<std::string> extensions_;
};

using ParamPtr = std::shared_ptr<Param>;

}  // namespace ffglqs
