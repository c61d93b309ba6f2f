// The common controls every framework effect gets after its own, in host order, each with its one
// default; and the reader the frame pipeline's stages take their values through.
#pragma once

#include <string_view>
#include <vector>

namespace ffglqs {
class Plugin;
}

namespace fx {

struct CommonControl {
    enum class Group { Always, MotionReveal, Studio3D };
    const char* name;
    Group group;
    float defaultValue;              // a range's value, or an option's index
    float minimum, maximum;          // ranges only
    std::vector<const char*> options;  // empty for a range
};

// The list in host order.
const std::vector<CommonControl>& commonControls();
// The default of a common control (0 for a name that is not one).
float commonDefault(std::string_view name);

// A common control's current value, or its default when the effect does not have it.
class Controls {
public:
    explicit Controls(const ffglqs::Plugin& plugin) : plugin_(plugin) {}
    float value(const char* name) const;
    int option(const char* name) const;

private:
    const ffglqs::Plugin& plugin_;
};

}  // namespace fx
