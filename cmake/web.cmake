# The browser build's dependencies, under the names the desktop build finds them by, so the
# modules link the same targets. The libraries come from scripts/web/libs.sh (RAGDASH_WEB_LIBS
# is its prefix); the header-only ones from the system's headers, each folder alone (all of
# /usr/include would bring the host's C library into the browser build).
set(RAGDASH_WEB_LIBS "" CACHE PATH "Prefix of the libraries scripts/web/libs.sh built")
if(NOT RAGDASH_WEB_LIBS)
  message(FATAL_ERROR "RAGDASH_WEB_LIBS is not set (make web sets it)")
endif()
list(APPEND CMAKE_FIND_ROOT_PATH ${RAGDASH_WEB_LIBS})
list(APPEND CMAKE_PREFIX_PATH ${RAGDASH_WEB_LIBS})

set(web_headers ${CMAKE_BINARY_DIR}/system-headers)
file(MAKE_DIRECTORY ${web_headers})
foreach(dir glm nlohmann fmt CLI)
  if(NOT EXISTS ${web_headers}/${dir})
    file(CREATE_LINK /usr/include/${dir} ${web_headers}/${dir} SYMBOLIC)
  endif()
endforeach()
function(rd_web_headers name)
  add_library(${name} INTERFACE IMPORTED GLOBAL)
  target_include_directories(${name} SYSTEM INTERFACE ${web_headers} ${ARGN})
endfunction()
rd_web_headers(glm::glm)
rd_web_headers(nlohmann_json::nlohmann_json)
rd_web_headers(fmt::fmt)
target_compile_definitions(fmt::fmt INTERFACE FMT_HEADER_ONLY)
rd_web_headers(CLI11::CLI11)
# The GL header comes with the compiler's system root; epoxy is a desktop loader.
add_library(PkgConfig::EPOXY INTERFACE IMPORTED GLOBAL)

# The compiler's system root has package files of its own downloadable ports: look in the
# prefix only.
set(web_find PATHS ${RAGDASH_WEB_LIBS} NO_DEFAULT_PATH)
find_package(SDL2 REQUIRED CONFIG ${web_find})
find_package(freetype CONFIG ${web_find})
find_package(SDL2_ttf REQUIRED CONFIG ${web_find})
find_package(SDL2_mixer REQUIRED CONFIG ${web_find})
# SDL2_image decodes JPEG and PNG with its built-in stb, but its package file asks for the
# system libraries all the same: stand-ins that bring nothing.
add_library(JPEG::JPEG INTERFACE IMPORTED GLOBAL)
add_library(PNG::PNG INTERFACE IMPORTED GLOBAL)
find_package(SDL2_image REQUIRED CONFIG ${web_find})
foreach(lib SDL2_ttf SDL2_mixer SDL2_image)
  if(NOT TARGET ${lib}::${lib})
    add_library(${lib}::${lib} INTERFACE IMPORTED GLOBAL)
    target_link_libraries(${lib}::${lib} INTERFACE ${lib}::${lib}-static)
  endif()
endforeach()
set(BULLET_INCLUDE_DIRS ${RAGDASH_WEB_LIBS}/include/bullet)
set(BULLET_LIBRARIES ${RAGDASH_WEB_LIBS}/lib/libBulletDynamics.a ${RAGDASH_WEB_LIBS}/lib/libBulletCollision.a
                     ${RAGDASH_WEB_LIBS}/lib/libLinearMath.a)

# libc++ 13 has coroutines only as <experimental/coroutine>: cmake/web/include maps them.
# Tail calls keep the tasks' symmetric transfer from growing the stack; C++ exceptions are
# what the content loader reports faults by.
# Only the transfers the coroutines must make are tail calls: this compiler also turns
# ordinary calls into tail calls when it passes an aggregate by value, and frees the caller's
# copy of it before the callee reads it (a dead enemy's grey arrived as noise and drew black).
target_include_directories(rd_options SYSTEM INTERFACE ${PROJECT_SOURCE_DIR}/cmake/web/include)
target_compile_options(rd_options INTERFACE -mtail-call -fno-optimize-sibling-calls -fexceptions
                                            -Wno-deprecated-experimental-coroutine)
target_link_options(rd_options INTERFACE -fexceptions -mtail-call)

# rd_web_page(target): the executable as a page: index.html with its .js, .wasm and .data.
function(rd_web_page target)
  set_target_properties(${target} PROPERTIES OUTPUT_NAME index SUFFIX .html)
  set(font /usr/share/fonts/truetype/dejavu/DejaVuSans-Bold.ttf)
  target_link_options(${target} PRIVATE
    -sMIN_WEBGL_VERSION=2 -sMAX_WEBGL_VERSION=2 -sALLOW_MEMORY_GROWTH=1 -sMINIFY_HTML=0
    -sEXPORTED_RUNTIME_METHODS=FS,callMain -sFORCE_FILESYSTEM=1 -lidbfs.js
    # SDL2's audio code calls these two without asking for them.
    # (a file: their names begin with a dollar sign, which no shell leaves alone).
    -sDEFAULT_LIBRARY_FUNCS_TO_INCLUDE=@${PROJECT_SOURCE_DIR}/cmake/web/library_funcs.json
    "SHELL:--shell-file ${PROJECT_SOURCE_DIR}/web/shell.html"
    "SHELL:--pre-js ${PROJECT_SOURCE_DIR}/web/pre.js"
    "SHELL:--preload-file ${PROJECT_SOURCE_DIR}/content@/content"
    "SHELL:--preload-file ${font}@${font}")
  set_property(TARGET ${target} APPEND PROPERTY LINK_DEPENDS
    ${PROJECT_SOURCE_DIR}/web/shell.html ${PROJECT_SOURCE_DIR}/web/pre.js)
endfunction()
