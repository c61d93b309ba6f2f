// The module's one plugin, registered while the module loads.
#include "face/Face.h"
#include "ffgl/PluginRegistry.h"
#include "plugin/TimeBase.h"

namespace {

CFFGLPlugin* createFace() { return new Face(); }

// Initialising the constant declared below runs this constructor, so no function has to call it.
// It hands over function pointers only; no Face is created here.
struct Registration {
    Registration() {
        ffgl::PluginIdentity id;
        id.identifier[0] = 'O';
        id.identifier[1] = 'S';
        id.identifier[2] = 'B';
        id.identifier[3] = 'L';
        id.name = "Orv Sablorne";
        id.apiMajor = 2;
        id.apiMinor = 1;
        id.versionMajor = 1;
        id.versionMinor = 0;
        id.type = ffgl::kEffect;
        id.factory = &createFace;
        id.timeUpdate = &orv::timeUpdate;
        ffgl::registerPlugin(id);
    }
} const registration;

}  // namespace
