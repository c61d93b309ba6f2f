# ONNX Runtime, as scripts/setup.sh unpacks it under node_modules/.onnxruntime: the C API headers
# and the prebuilt library for the system built for. Nothing links the library; the detector
# loads it at run time from the folder of the module (or program) that holds the detector, so
# the library and its licence are copied beside each such target.
set(ORV_ONNXRUNTIME_DIR ${CMAKE_SOURCE_DIR}/node_modules/.onnxruntime)
set(ORV_ONNXRUNTIME_INCLUDE_DIR ${ORV_ONNXRUNTIME_DIR}/include)
if(WIN32)
  set(ORV_ONNXRUNTIME_LIBRARY ${ORV_ONNXRUNTIME_DIR}/win-x64/onnxruntime.dll)
else()
  set(ORV_ONNXRUNTIME_LIBRARY ${ORV_ONNXRUNTIME_DIR}/linux-x64/libonnxruntime.so)
endif()

# orv_place_onnxruntime(<target>): after <target> is built, its folder holds the runtime library,
# onnxruntime-LICENSE.txt and onnxruntime-ThirdPartyNotices.txt.
# Does nothing when the original detector library is linked instead.
function(orv_place_onnxruntime target)
  if(ORV_LIBFACEDETECTION)
    return()
  endif()
  add_custom_command(TARGET ${target} POST_BUILD
    COMMAND ${CMAKE_COMMAND} -E copy_if_different ${ORV_ONNXRUNTIME_LIBRARY} $<TARGET_FILE_DIR:${target}>
    COMMAND ${CMAKE_COMMAND} -E copy_if_different ${ORV_ONNXRUNTIME_DIR}/LICENSE.txt
            $<TARGET_FILE_DIR:${target}>/onnxruntime-LICENSE.txt
    COMMAND ${CMAKE_COMMAND} -E copy_if_different ${ORV_ONNXRUNTIME_DIR}/ThirdPartyNotices.txt
            $<TARGET_FILE_DIR:${target}>/onnxruntime-ThirdPartyNotices.txt
    VERBATIM)
endfunction()
