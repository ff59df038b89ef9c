#pragma once
// The GL calls every pass shares, counted: the renderer reports how many draw calls a frame
// made and how many GL objects it ever created, so a benchmark can show that a steady frame
// creates none. Needs a current OpenGL 3.3 core context.

#include "platform/render/gl/gl_api.h"

#include <cstdint>
#include <string>

namespace rd::gl {

struct Counters {
  uint64_t drawCalls = 0;       // since the renderer was made; a frame reads the difference
  uint64_t objectsCreated = 0;  // buffers, vertex arrays, textures, framebuffers, programs
};

GLuint NewBuffer(Counters& c);
GLuint NewVertexArray(Counters& c);
GLuint NewTexture(Counters& c);
GLuint NewFramebuffer(Counters& c);
// Compiles and links; on failure returns 0 and fills `error` with the driver's log.
GLuint NewProgram(Counters& c, const char* vertex, const char* fragment, std::string* error);

// Uploads `bytes` to an array or element buffer, growing its storage (doubling) only when
// it does not fit, so steady frames only copy. `capacity` is the buffer's size in bytes.
void Upload(GLenum target, GLuint buffer, size_t& capacity, const void* data, size_t bytes);

}  // namespace rd::gl
