#pragma once
// The one place that knows which GL the build draws with: OpenGL 3.3 core on the desktop,
// WebGL 2 (OpenGL ES 3.0) in a browser. Every GL source includes this, not a GL header.

#if defined(__EMSCRIPTEN__)
#include <GLES3/gl3.h>
#else
#include <epoxy/gl.h>
#endif

namespace rd::gl {

#if defined(__EMSCRIPTEN__)
inline constexpr bool kEs = true;
// The shaders are written against GLSL 3.30; ES 3.00 reads them once the version line says
// so and the fragment stage has default precisions (it has none of its own).
inline constexpr const char* kShaderPrelude =
    "#version 300 es\n"
    "precision highp float;\nprecision highp int;\nprecision highp sampler2DShadow;\n";
#else
inline constexpr bool kEs = false;
inline constexpr const char* kShaderPrelude = nullptr;  // sources are used as written
#endif

}  // namespace rd::gl

#if defined(__EMSCRIPTEN__)
// A WebGL 2 context offers everything the passes use from 3.3 (the prelude above covers the
// shaders), so it counts as one.
inline int epoxy_gl_version() { return 33; }
// ES has only the plural form.
inline void glDrawBuffer(GLenum buffer) { glDrawBuffers(1, &buffer); }
#endif
