# What the Windows cross build needs beyond the sources: GLEW compiled in statically from
# Debian's source package, Debian's stb headers, which the cross compiler does not look for in
# the build machine's /usr/include, and static linking of the MinGW runtime into every program
# and module, so that none needs a MinGW DLL beside it.
add_link_options(-static)

set(ORV_GLEW_SOURCE_DIR ${CMAKE_BINARY_DIR}/deps/glew CACHE PATH "GLEW source for the Windows build")
if(NOT EXISTS ${ORV_GLEW_SOURCE_DIR}/src/glew.c)
  execute_process(COMMAND ${CMAKE_SOURCE_DIR}/scripts/fetch-glew-source.sh ${ORV_GLEW_SOURCE_DIR}
                  RESULT_VARIABLE fetched)
  if(NOT fetched EQUAL 0)
    message(FATAL_ERROR "GLEW's source could not be fetched into ${ORV_GLEW_SOURCE_DIR}")
  endif()
endif()

add_library(orv_glew STATIC ${ORV_GLEW_SOURCE_DIR}/src/glew.c)
target_include_directories(orv_glew SYSTEM PUBLIC ${ORV_GLEW_SOURCE_DIR}/include)
target_compile_definitions(orv_glew PUBLIC GLEW_STATIC GLEW_NO_GLU)
target_compile_options(orv_glew PRIVATE -w)
target_link_libraries(orv_glew PUBLIC OpenGL::GL)
add_library(GLEW::GLEW ALIAS orv_glew)

set(ORV_STB_INCLUDE_DIR ${CMAKE_BINARY_DIR}/deps/include)
if(NOT EXISTS ${ORV_STB_INCLUDE_DIR}/stb/stb_image.h)
  file(MAKE_DIRECTORY ${ORV_STB_INCLUDE_DIR})
  file(CREATE_LINK /usr/include/stb ${ORV_STB_INCLUDE_DIR}/stb SYMBOLIC)
endif()
include_directories(SYSTEM ${ORV_STB_INCLUDE_DIR})
