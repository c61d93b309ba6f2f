/*
 * Answers the host's numbered requests by routing them to one of two objects. Questions about the
 * plugin as a whole go to identity records and a lazily made prototype, both held in one
 * module-wide state behind a mutex; requests about a running effect go to the instance the host
 * passes in. An instance is born in the instantiate call, handed to the host as a raw pointer, and
 * deleted by the deinstantiate call, which must be its last use. Calls that enter plugin GL code
 * for setup, drawing or teardown are wrapped in a HostGLState scope. Exceptions are turned into
 * the failure value before they reach the host.
 */
#include "ffgl/Dispatch.h"

#include "ffgl/HostGLState.h"
#include "ffgl/Plugin.h"
#include "ffgl/PluginRegistry.h"

#include <algorithm>
#include <cstring>
#include <memory>
#include <mutex>
#include <new>
#include <string>

namespace ffgl {
namespace {

// Failure travels in the same 32-bit slot as an answer. In a call that returns a pointer it is
// therefore not null: on a 64-bit host it reads as 0x00000000FFFFFFFF.
const FFMixed kFail = ffMixedUInt(kFailure);
const FFMixed kOk = ffMixedUInt(kSuccess);
FFMixed result(FFResult r) { return ffMixedUInt(r); }

// Module-level state: the identity records and the prototype that answers parameter queries
// before any instance exists.
struct Module {
    // Guards creating and resetting the prototype and filling the records. It is not recursive, so
    // code that holds it must not call prototype() or fillRecords().
    std::mutex mutex;
    std::unique_ptr<CFFGLPlugin> prototype;
    PluginInfoStruct info{};
    PluginExtendedInfoStruct extended{};
    std::string shortName;
    // Set once and not cleared by kDeinitialise, because the host may keep pointers into the
    // records.
    bool recordsFilled = false;
};
Module& module() {
    // A function-local static is built on first use, with thread-safe initialisation, so it does
    // not depend on the order in which other files' globals are set up.
    static Module m;
    return m;
}

// Makes a new plugin object for the caller to own. A missing factory and a throwing one both give
// null, so callers have a single failure to test.
CFFGLPlugin* create() {
    auto factory = registeredPlugin().factory;
    if (!factory) return nullptr;
    try {
        return factory();
    } catch (...) {
        return nullptr;
    }
}

// Creates the prototype on first need and returns the same one afterwards. If creation fails
// nothing is stored and the next call tries again. The pointer stays valid until kDeinitialise
// resets it; a later query then builds a new one.
CFFGLPlugin* prototype() {
    Module& m = module();
    std::lock_guard<std::mutex> lock(m.mutex);
    if (!m.prototype) m.prototype.reset(create());
    return m.prototype.get();
}

// Copies the registered identity into the records once. Later calls return early, so memory whose
// address the host already holds is not rewritten.
void fillRecords() {
    Module& m = module();
    std::lock_guard<std::mutex> lock(m.mutex);
    if (m.recordsFilled) return;
    const PluginIdentity& id = registeredPlugin();
    m.info.APIMajorVersion = id.apiMajor;
    m.info.APIMinorVersion = id.apiMinor;
    // Exactly four bytes are copied without a terminator, so the identifier needs at least four
    // characters.
    std::memcpy(m.info.PluginUniqueID, id.identifier, 4);
    // Zeroing first pads short names: a 5-character name leaves 11 zero bytes. A name of 16 or
    // more characters fills the field with its first 16 and has no NUL.
    std::memset(m.info.PluginName, 0, sizeof m.info.PluginName);
    std::memcpy(m.info.PluginName, id.name.data(), std::min(id.name.size(), sizeof m.info.PluginName));
    m.info.PluginType = id.type;
    m.extended.PluginMajorVersion = id.versionMajor;
    m.extended.PluginMinorVersion = id.versionMinor;
    // These two pointers refer to the registry's own strings, which must stay alive and unchanged
    // for as long as the host may read the record.
    m.extended.Description = id.description.c_str();
    m.extended.About = id.about.c_str();
    m.extended.FreeFrameExtendedDataSize = 0;
    m.extended.FreeFrameExtendedDataBlock = nullptr;
    // The short name is the full name, kept as a string so that it can be returned with a
    // terminating NUL whatever its length.
    m.shortName = id.name;
    m.recordsFilled = true;
}

// Copies at most maxToWrite bytes, without a terminating NUL.
FFMixed copyString(const GetStringStruct* request, const std::string& text) {
    // A null address is accepted when maxToWrite is 0: nothing is copied and the call succeeds.
    if (!request || (!request->stringBuffer.address && request->stringBuffer.maxToWrite > 0)) return kFail;
    // A longer text is cut without an error: "Opacity" with maxToWrite 4 writes "Opac" and still
    // returns success. The template argument is needed because the two sizes can differ in type.
    size_t n = std::min<size_t>(text.size(), request->stringBuffer.maxToWrite);
    if (n) std::memcpy(request->stringBuffer.address, text.data(), n);
    return kOk;
}

// Answers the codes listed in isModuleCode, in two steps. The first switch holds those that must
// work without a prototype or that manage it themselves; the second runs once a prototype exists,
// so its cases can use `proto` unchecked.
FFMixed moduleCode(uint32_t code, FFMixed input) {
    switch (code) {
        case kGetInfo:
            fillRecords();
            return ffMixedPointer(&module().info);
        case kGetExtendedInfo:
            fillRecords();
            return ffMixedPointer(&module().extended);
        case kGetPluginShortName:
            fillRecords();
            return ffMixedPointer(module().shortName.c_str());
        case kInitialise:
            // Creating the prototype here lets the host learn at start-up whether the plugin can
            // be built.
            return prototype() ? kOk : kFail;
        case kDeinitialise: {
            Module& m = module();
            // Takes the lock directly instead of going through prototype(), which would create an
            // object just to destroy it.
            std::lock_guard<std::mutex> lock(m.mutex);
            m.prototype.reset();
            return kOk;
        }
        case kGetPluginCaps:
            // Only the input counts need the prototype. Capabilities not named here, such as
            // kCapTopLeftTextureOrientation, are answered with kFalse, which is a valid "no" and
            // not a failure.
            switch (input.UIntValue) {
                case kCapSetTime: return ffMixedUInt(kTrue);
                case kCapMinimumInputFrames: {
                    CFFGLPlugin* p = prototype();
                    return p ? ffMixedUInt(static_cast<uint32_t>(p->GetMinInputs())) : kFail;
                }
                case kCapMaximumInputFrames: {
                    CFFGLPlugin* p = prototype();
                    return p ? ffMixedUInt(static_cast<uint32_t>(p->GetMaxInputs())) : kFail;
                }
                default: return ffMixedUInt(kFalse);
            }
        default:
            break;
    }

    CFFGLPlugin* proto = prototype();
    if (!proto) return kFail;
    switch (code) {
        case kGetNumParameters:
            return ffMixedUInt(static_cast<uint32_t>(proto->GetNumParams()));
        case kGetParameterName: {
            ffglqs::Param* p = proto->GetParam(input.UIntValue);
            return p ? ffMixedPointer(p->name().c_str()) : kFail;
        }
        case kGetParameterDefault: {
            ffglqs::Param* p = proto->GetParam(input.UIntValue);
            if (!p) return kFail;
            // The host tells the two forms apart by the parameter's type: a textual default is a
            // string pointer, any other is the bit pattern of a float.
            return p->isTextual() ? ffMixedPointer(p->defaultText().c_str()) : ffMixedFloat(p->defaultValue());
        }
        case kGetParameterType: {
            ffglqs::Param* p = proto->GetParam(input.UIntValue);
            return p ? ffMixedUInt(p->type()) : kFail;
        }
        case kGetNumParameterElements: {
            ffglqs::Param* p = proto->GetParam(input.UIntValue);
            return p ? ffMixedUInt(static_cast<uint32_t>(p->elements().size())) : kFail;
        }
        case kGetParameterUsage:
            return proto->GetParam(input.UIntValue) ? ffMixedUInt(0) : kFail;
        case kGetParameterElementName: {
            auto* request = static_cast<const GetParameterElementStruct*>(input.PointerValue);
            ffglqs::Param* p = request ? proto->GetParam(request->ParameterNumber) : nullptr;
            // The index is unsigned, so this one comparison covers the whole range; with 3
            // elements, 0 to 2 pass and 3 fails. A parameter without elements fails for any index.
            if (!p || request->ElementNumber >= p->elements().size()) return kFail;
            return ffMixedPointer(p->elements()[request->ElementNumber].c_str());
        }
        case kGetParameterElementValue: {
            auto* request = static_cast<const GetParameterElementStruct*>(input.PointerValue);
            ffglqs::Param* p = request ? proto->GetParam(request->ParameterNumber) : nullptr;
            if (!p || request->ElementNumber >= p->elements().size()) return kFail;
            // An option's value is its position in the list, so element 2 answers 2.0. The answer
            // is a float's bit pattern, not an integer.
            return ffMixedFloat(static_cast<float>(request->ElementNumber));
        }
        case kGetRange: {
            auto* request = static_cast<GetRangeStruct*>(input.PointerValue);
            ffglqs::Param* p = request ? proto->GetParam(request->parameterNumber) : nullptr;
            if (!p) return kFail;
            // The answer goes into the host's own record; the return value says just whether it
            // was filled.
            request->range.min = p->minimum();
            request->range.max = p->maximum();
            return kOk;
        }
        case kGetThumbnail: {
            // The size is zeroed as well as the call failing, so a host that reads the record sees
            // an empty thumbnail.
            if (auto* request = static_cast<GetThumbnailStruct*>(input.PointerValue)) {
                request->width = 0;
                request->height = 0;
            }
            return kFail;
        }
        case kGetNumFileExtensions: {
            ffglqs::Param* p = proto->GetParam(input.UIntValue);
            return p ? ffMixedUInt(static_cast<uint32_t>(p->extensions().size())) : kFail;
        }
        case kGetFileExtension: {
            auto* request = static_cast<const GetFileExtensionStruct*>(input.PointerValue);
            ffglqs::Param* p = request ? proto->GetParam(request->ParameterNumber) : nullptr;
            if (!p || request->ExtensionNumber >= p->extensions().size()) return kFail;
            return ffMixedPointer(p->extensions()[request->ExtensionNumber].c_str());
        }
        case kGetNumElementSeparators:
            return proto->GetParam(input.UIntValue) ? ffMixedUInt(0) : kFail;
        case kGetSeparatorElementIndex:
            return kFail;  // no parameter has separators
        case kGetParameterGroup: {
            auto* request = static_cast<const GetStringStruct*>(input.PointerValue);
            ffglqs::Param* p = request ? proto->GetParam(request->parameterNumber) : nullptr;
            return p ? copyString(request, p->group()) : kFail;
        }
        case kGetParameterDisplayName: {
            auto* request = static_cast<const GetStringStruct*>(input.PointerValue);
            ffglqs::Param* p = request ? proto->GetParam(request->parameterNumber) : nullptr;
            return p ? copyString(request, p->displayName()) : kFail;
        }
        default:
            return kFail;
    }
}

// Builds a plugin for the host's current GL context and hands it over. Until the final release the
// unique_ptr owns it, so a failed or throwing InitGL destroys it and the host gets the failure
// value.
FFMixed instantiate(FFMixed input) {
    auto* viewport = static_cast<const FFGLViewportStruct*>(input.PointerValue);
    if (!viewport) return kFail;
    GLint framebuffer = 0;
    if (!loadGLEntryPoints()) return kFail;
    // The binding is read before the plugin object is created, so it is the host's framebuffer
    // that is passed to HostGLState.
    glGetIntegerv(GL_DRAW_FRAMEBUFFER_BINDING, &framebuffer);
    std::unique_ptr<CFFGLPlugin> instance(create());
    if (!instance) return kFail;
    FFResult r;
    {
        HostGLState restore(static_cast<GLuint>(framebuffer));
        r = instance->InitGL(viewport);
    }
    if (r != kSuccess) return kFail;
    // From here the host owns the instance and passes this pointer back with later codes;
    // kDeinstantiateGL deletes it.
    return ffMixedPointer(instance.release());
}

// Handles codes that need a live instance; dispatch has already refused a null one. Parameter
// numbers and request pointers come from the host, so they are tested before use.
FFMixed instanceCode(uint32_t code, FFMixed input, CFFGLPlugin* plugin) {
    switch (code) {
        case kGetParameterDisplay:
            return plugin->GetParam(input.UIntValue) ? ffMixedPointer(plugin->GetParameterDisplay(input.UIntValue)) : kFail;
        case kSetParameter: {
            auto* request = static_cast<const SetParameterStruct*>(input.PointerValue);
            ffglqs::Param* p = request ? plugin->GetParam(request->ParameterNumber) : nullptr;
            if (!p) return kFail;
            // The parameter's type decides how the union is read: as a string pointer for textual
            // ones, otherwise as a float's bits. Reading the wrong member would treat a number as
            // an address.
            if (p->isTextual())
                return result(plugin->SetTextParameter(request->ParameterNumber,
                                                       static_cast<const char*>(request->NewParameterValue.PointerValue)));
            return result(plugin->SetFloatParameter(request->ParameterNumber, ffMixedToFloat(request->NewParameterValue)));
        }
        case kGetParameter: {
            ffglqs::Param* p = plugin->GetParam(input.UIntValue);
            if (!p) return kFail;
            return p->isTextual() ? ffMixedPointer(plugin->GetTextParameter(input.UIntValue))
                                  : ffMixedFloat(plugin->GetFloatParameter(input.UIntValue));
        }
        case kGetInputStatus:
            // Inputs count as connected when their index is below the maximum: with a maximum of
            // 1, input 0 answers 1 and input 1 fails.
            return input.UIntValue < static_cast<uint32_t>(plugin->GetMaxInputs()) ? ffMixedUInt(1) : kFail;
        case kProcessOpenGL: {
            auto* frame = static_cast<ProcessOpenGLStruct*>(input.PointerValue);
            if (!frame) return kFail;
            // The frame names the host's framebuffer, so no GL query is needed here, unlike in
            // instantiate and kDeinstantiateGL.
            HostGLState restore(frame->HostFBO);
            return result(plugin->ProcessOpenGL(frame));
        }
        case kDeinstantiateGL: {
            GLint framebuffer = 0;
            glGetIntegerv(GL_DRAW_FRAMEBUFFER_BINDING, &framebuffer);
            {
                HostGLState restore(static_cast<GLuint>(framebuffer));
                // GL objects have to be released here, with the context current, because the
                // GlObject and GlFence destructors make no GL call. The delete comes after the
                // HostGLState scope has closed.
                plugin->DeInitGL();
            }
            delete plugin;
            return kOk;
        }
        case kSetTime: {
            // The time arrives as a pointer to a double, since a double would not fit the union on
            // a 32-bit host.
            auto* seconds = static_cast<const double*>(input.PointerValue);
            return seconds ? result(plugin->SetTime(*seconds)) : kFail;
        }
        case kConnect:
        case kDisconnect:
            return kOk;
        case kResize: {
            auto* viewport = static_cast<const FFGLViewportStruct*>(input.PointerValue);
            return viewport ? result(plugin->Resize(viewport)) : kFail;
        }
        case kSetParameterElementValue: {
            auto* request = static_cast<const SetParameterElementValueStruct*>(input.PointerValue);
            ffglqs::Param* p = request ? plugin->GetParam(request->ParameterNumber) : nullptr;
            // Element values are their indices and stay so.
            return p && request->ElementNumber < p->elements().size() ? kOk : kFail;
        }
        case kSetBeatInfo: {
            auto* beat = static_cast<const SetBeatinfoStruct*>(input.PointerValue);
            return beat ? result(plugin->SetBeatInfo(beat->bpm, beat->barPhase)) : kFail;
        }
        case kSetHostInfo:  // the host's name and version change nothing here
            return input.PointerValue ? kOk : kFail;
        case kSetSampleRate:
            return kOk;
        case kGetParameterVisibility: {
            ffglqs::Param* p = plugin->GetParam(input.UIntValue);
            return p ? ffMixedUInt(p->visible() ? 1 : 0) : kFail;
        }
        case kGetParameterEvents: {
            auto* request = static_cast<GetParamEventsStruct*>(input.PointerValue);
            if (!request) return kFail;
            request->numEvents = 0;  // nothing changes behind the host's back
            return kOk;
        }
        case kEnablePluginCap:
            // Time is the one capability that can be switched on; other values are refused.
            return input.UIntValue == kCapSetTime ? kOk : kFail;
        default:
            return kFail;
    }
}

// Must list the same codes as moduleCode handles. One that is left out would go to instanceCode
// and fail there, or fail at once when no instance is given.
bool isModuleCode(uint32_t code) {
    switch (code) {
        case kGetInfo: case kDeinitialise: case kGetNumParameters: case kGetParameterName:
        case kGetParameterDefault: case kGetPluginCaps: case kGetExtendedInfo: case kGetParameterType:
        case kGetNumParameterElements: case kGetParameterUsage: case kGetPluginShortName: case kInitialise:
        case kGetParameterElementName: case kGetParameterElementValue: case kGetRange: case kGetThumbnail:
        case kGetNumFileExtensions: case kGetFileExtension: case kGetNumElementSeparators:
        case kGetSeparatorElementIndex: case kGetParameterGroup: case kGetParameterDisplayName:
            return true;
        default:
            return false;
    }
}

}  // namespace

// Instantiation is tested first because it comes without an instance. Module codes are answered by
// the prototype even if the host passes an instance. What remains needs one.
FFMixed dispatch(uint32_t code, FFMixed input, void* instance) {
    try {
        if (code == kInstantiateGL) return instantiate(input);
        // Visibility can be asked before or after instantiation: without an instance the prototype
        // answers, otherwise the request falls through to instanceCode and reflects that
        // instance's current state.
        if (code == kGetParameterVisibility && !instance) {
            CFFGLPlugin* proto = prototype();
            ffglqs::Param* p = proto ? proto->GetParam(input.UIntValue) : nullptr;
            return p ? ffMixedUInt(p->visible() ? 1 : 0) : kFail;
        }
        if (isModuleCode(code)) return moduleCode(code, input);
        if (!instance) return kFail;
        return instanceCode(code, input, static_cast<CFFGLPlugin*>(instance));
    } catch (...) {
        return kFail;
    }
}

}  // namespace ffgl
