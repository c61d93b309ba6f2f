// The common controls every framework effect gets after its own, in host order, each with its one
// default; and the reader the frame pipeline's stages take their values through.
#pragma once

#include <optional>
#include <string_view>
#include <vector>

namespace ffglqs {
class Plugin;
}

namespace fx {

struct CommonControl {
    enum class Group { Always, MotionReveal, Studio3D };
    // A default that depends on the effect's mask kind (SetupFX's maskKind).
    struct ByMaskKind {
        float alphaPerson, lumaPerson, fullFrame;
    };
    const char* name;
    Group group;
    float defaultValue;              // a range's value, or an option's index
    float minimum, maximum;          // ranges only
    std::vector<const char*> options;  // empty for a range
    std::optional<ByMaskKind> byMaskKind = std::nullopt;  // in place of defaultValue when set

    // The default for an effect of this mask kind: 2 full frame, 1 luma-keyed, else alpha-keyed.
    float defaultFor(int maskKind) const {
        if (!byMaskKind) return defaultValue;
        return maskKind == 2 ? byMaskKind->fullFrame : maskKind == 1 ? byMaskKind->lumaPerson : byMaskKind->alphaPerson;
    }
};

// The list in host order.
const std::vector<CommonControl>& commonControls();
// The default of a common control for an alpha-keyed person effect (0 for a name that is not one).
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
