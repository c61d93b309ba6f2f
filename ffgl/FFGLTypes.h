// The FreeFrame GL 2.x binary interface: function codes, records and constants shared by a host
// and a plugin. Plain C layout; nothing here may change, hosts pass exactly these values.
#pragma once

#include <cstdint>
#include <cstring>

#ifdef _WIN32
// The calling convention matters on 32-bit Windows, where a mismatch between host and plugin would
// corrupt the stack; 64-bit Windows ignores it.
#define FFGL_CALL __stdcall
// C linkage keeps the exported name free of C++ mangling, so the host can look it up by its plain
// name.
#define FFGL_EXPORT extern "C" __declspec(dllexport)
#else
#define FFGL_CALL
// Default visibility keeps the symbol exported even when the module is built with hidden
// visibility.
#define FFGL_EXPORT extern "C" __attribute__((visibility("default")))
#endif

// One pointer-sized value used for both arguments and answers. Nothing in it records which member
// is in use; the function code, and for parameter values the parameter's type, decides that.
union FFMixed {
    uint32_t UIntValue;
    void* PointerValue;
};

using FFResult = uint32_t;

// An FFMixed carrying an integer, a pointer or a float's bit pattern, and the float read back.
inline FFMixed ffMixedUInt(uint32_t v) {
    FFMixed m;
    // Clearing the whole pointer first leaves the upper half zero on 64-bit systems, where the
    // integer covers just 4 of the 8 bytes.
    m.PointerValue = nullptr;
    m.UIntValue = v;
    return m;
}
inline FFMixed ffMixedPointer(const void* p) {
    FFMixed m;
    m.PointerValue = const_cast<void*>(p);
    return m;
}
// Stores the float's bits, not its rounded value: 1.0f travels as 0x3F800000. memcpy does this
// without breaking the aliasing rules.
inline FFMixed ffMixedFloat(float f) {
    uint32_t bits;
    std::memcpy(&bits, &f, sizeof bits);
    return ffMixedUInt(bits);
}
// The inverse of ffMixedFloat. It reads just the 32-bit member, so the upper half of the union
// does not matter.
inline float ffMixedToFloat(FFMixed m) {
    float f;
    std::memcpy(&f, &m.UIntValue, sizeof f);
    return f;
}
using PlugMainFunction = FFMixed(FFGL_CALL*)(uint32_t functionCode, FFMixed inputValue, void* instanceID);
using LogCallback = void(FFGL_CALL*)(const char* text);
using SetLogCallbackFunction = void(FFGL_CALL*)(LogCallback);

namespace ffgl {

constexpr FFResult kSuccess = 0;
// All 32 bits set. Success is 0, which is also kFalse and a valid count, so an answer has to be
// read according to its code.
constexpr FFResult kFailure = 0xFFFFFFFFu;
constexpr uint32_t kTrue = 1;
constexpr uint32_t kFalse = 0;

// The numbers are the wire values and have gaps, so each is written out; an added or reordered
// entry must not shift the others. The fixed underlying type matches the 32-bit code in
// PlugMainFunction.
enum FunctionCode : uint32_t {
    kGetInfo = 0,
    kDeinitialise = 2,
    kGetNumParameters = 4,
    kGetParameterName = 5,
    kGetParameterDefault = 6,
    kGetParameterDisplay = 7,
    kSetParameter = 8,
    kGetParameter = 9,
    kGetPluginCaps = 10,
    kGetExtendedInfo = 13,
    kGetParameterType = 15,
    kGetInputStatus = 16,
    kProcessOpenGL = 17,
    kInstantiateGL = 18,
    kDeinstantiateGL = 19,
    kSetTime = 20,
    kConnect = 21,
    kDisconnect = 22,
    kResize = 23,
    kGetNumParameterElements = 31,
    kGetParameterUsage = 32,
    kGetPluginShortName = 33,
    kInitialise = 34,
    kGetParameterElementName = 35,
    kGetParameterElementValue = 36,
    kSetParameterElementValue = 37,
    kSetBeatInfo = 38,
    kSetHostInfo = 39,
    kSetSampleRate = 40,
    kGetRange = 41,
    kGetThumbnail = 42,
    kGetNumFileExtensions = 43,
    kGetFileExtension = 44,
    kGetParameterVisibility = 45,
    kGetParameterEvents = 46,
    kGetNumElementSeparators = 47,
    kGetSeparatorElementIndex = 48,
    kEnablePluginCap = 49,
    kGetParameterGroup = 50,
    kGetParameterDisplayName = 51,
};

// Passed as the input of kGetPluginCaps and kEnablePluginCap.
enum Capability : uint32_t {
    kCapSetTime = 5,
    kCapMinimumInputFrames = 10,
    kCapMaximumInputFrames = 11,
    kCapTopLeftTextureOrientation = 16,
};

enum PluginType : uint32_t { kEffect = 0, kSource = 1, kMixer = 2 };

// Sent to the host as the answer to kGetParameterType. It also tells the host whether that
// parameter's values are floats or string pointers.
enum ParameterType : uint32_t {
    kTypeBoolean = 0,
    kTypeEvent = 1,
    kTypeRed = 2,
    kTypeGreen = 3,
    kTypeBlue = 4,
    kTypeXPos = 5,
    kTypeYPos = 6,
    kTypeStandard = 10,
    kTypeOption = 11,
    kTypeBuffer = 12,
    kTypeInteger = 13,
    kTypeFile = 14,
    kTypeText = 100,
    kTypeHue = 200,
    kTypeSaturation = 201,
    kTypeBrightness = 202,
    kTypeAlpha = 203,
};

// Separate bits that can be combined: visibility and value together are 1 + 4 = 5. The 64-bit type
// matches ParamEventStruct::eventFlags.
enum EventFlags : uint64_t { kEventVisibility = 1, kEventDisplayName = 2, kEventValue = 4 };

}  // namespace ffgl

struct PluginInfoStruct {
    uint32_t APIMajorVersion;
    uint32_t APIMinorVersion;
    // Four characters with no room for a terminator, so this must not be read as a C string.
    char PluginUniqueID[4];
    char PluginName[16];
    uint32_t PluginType;
};

// The strings are borrowed: the plugin keeps them alive while the host may read them.
struct PluginExtendedInfoStruct {
    uint32_t PluginMajorVersion;
    uint32_t PluginMinorVersion;
    const char* Description;
    const char* About;
    uint32_t FreeFrameExtendedDataSize;
    void* FreeFrameExtendedDataBlock;
};

struct FFGLViewportStruct {
    uint32_t x, y, width, height;
};

// The image can be smaller than the texture that holds it, so sampling has to stop at Width /
// HardwareWidth: 1920 in a 2048-wide texture ends at 0.9375.
struct FFGLTextureStruct {
    uint32_t Width, Height;
    uint32_t HardwareWidth, HardwareHeight;
    uint32_t Handle;
};

struct ProcessOpenGLStruct {
    uint32_t numInputTextures;
    // An array of numInputTextures pointers to texture records, not an array of the records
    // themselves.
    FFGLTextureStruct** inputTextures;
    uint32_t HostFBO;
};

struct SetParameterStruct {
    uint32_t ParameterNumber;
    // On 64-bit systems the union is 8-byte aligned, so 4 bytes of padding precede it. Packing
    // this struct would break the layout shared with the host.
    FFMixed NewParameterValue;
};

struct GetParameterElementStruct {
    uint32_t ParameterNumber;
    uint32_t ElementNumber;
};

struct SetParameterElementValueStruct {
    uint32_t ParameterNumber;
    uint32_t ElementNumber;
    FFMixed NewParameterValue;
};

struct SetBeatinfoStruct {
    float bpm;
    float barPhase;
};

struct SetHostinfoStruct {
    const char* name;
    const char* version;
};

struct RangeStruct {
    float min, max;
};

// Both request and answer: the host sets the number and the plugin fills the range.
struct GetRangeStruct {
    uint32_t parameterNumber;
    RangeStruct range;
};

struct GetThumbnailStruct {
    uint32_t width, height;
    void* rgbaPixelBuffer;
};

struct GetFileExtensionStruct {
    uint32_t ParameterNumber;
    uint32_t ExtensionNumber;
};

struct ParamEventStruct {
    uint32_t ParameterNumber;
    uint64_t eventFlags;
};

// The plugin writes numEvents to say how many entries of `events` it filled; 0 means there is
// nothing to read.
struct GetParamEventsStruct {
    uint32_t numEvents;
    ParamEventStruct* events;
};

struct GetSeparatorElementIndexStruct {
    uint32_t ParameterNumber;
    uint32_t SeparatorIndex;
};

struct GetStringStruct {
    uint32_t parameterNumber;
    struct {
        char* address;
        // Capacity in bytes. The copied text has no terminator and its length is not reported
        // back.
        uint32_t maxToWrite;
    } stringBuffer;
};

// The union is passed and returned by value across the module boundary, so a different size would
// break the call itself.
static_assert(sizeof(FFMixed) == sizeof(void*), "FFMixed is pointer sized");
// 32 bytes in total, which proves that the compiler added no padding between or after the fields.
static_assert(sizeof(PluginInfoStruct) == 4 + 4 + 4 + 16 + 4, "plugin info layout");
