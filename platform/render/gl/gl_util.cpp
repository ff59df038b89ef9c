#include "platform/render/gl/gl_util.h"

#include <vector>

namespace rd::gl {

namespace {

// One counted glGen* call; `gen` is the entry point (glGenBuffers, glGenTextures...).
GLuint Generate(Counters& c, void (*gen)(GLsizei, GLuint*)) {
  GLuint id = 0;
  gen(1, &id);
  ++c.objectsCreated;
  return id;
}

}  // namespace

GLuint NewBuffer(Counters& c) { return Generate(c, glGenBuffers); }
GLuint NewVertexArray(Counters& c) { return Generate(c, glGenVertexArrays); }
GLuint NewTexture(Counters& c) { return Generate(c, glGenTextures); }
GLuint NewFramebuffer(Counters& c) { return Generate(c, glGenFramebuffers); }

namespace {

GLuint Compile(GLenum kind, const char* source, std::string* error) {
  GLuint s = glCreateShader(kind);
  glShaderSource(s, 1, &source, nullptr);
  glCompileShader(s);
  GLint ok = 0;
  glGetShaderiv(s, GL_COMPILE_STATUS, &ok);
  if (!ok) {
    GLint n = 0;
    glGetShaderiv(s, GL_INFO_LOG_LENGTH, &n);
    std::vector<char> log(static_cast<size_t>(n) + 1);
    glGetShaderInfoLog(s, n, nullptr, log.data());
    if (error) *error = std::string(kind == GL_VERTEX_SHADER ? "vertex shader: " : "fragment shader: ") + log.data();
    glDeleteShader(s);
    return 0;
  }
  return s;
}

}  // namespace

GLuint NewProgram(Counters& c, const char* vertex, const char* fragment, std::string* error) {
  GLuint vs = Compile(GL_VERTEX_SHADER, vertex, error);
  if (!vs) return 0;
  GLuint fs = Compile(GL_FRAGMENT_SHADER, fragment, error);
  if (!fs) {
    glDeleteShader(vs);
    return 0;
  }
  GLuint p = glCreateProgram();
  ++c.objectsCreated;
  glAttachShader(p, vs);
  glAttachShader(p, fs);
  glLinkProgram(p);
  glDeleteShader(vs);
  glDeleteShader(fs);
  GLint ok = 0;
  glGetProgramiv(p, GL_LINK_STATUS, &ok);
  if (!ok) {
    GLint n = 0;
    glGetProgramiv(p, GL_INFO_LOG_LENGTH, &n);
    std::vector<char> log(static_cast<size_t>(n) + 1);
    glGetProgramInfoLog(p, n, nullptr, log.data());
    if (error) *error = std::string("link: ") + log.data();
    glDeleteProgram(p);
    return 0;
  }
  return p;
}

void Upload(GLenum target, GLuint buffer, size_t& capacity, const void* data, size_t bytes) {
  glBindBuffer(target, buffer);
  if (bytes > capacity) {
    size_t grown = capacity ? capacity : 4096;
    while (grown < bytes) grown *= 2;
    glBufferData(target, static_cast<GLsizeiptr>(grown), nullptr, GL_DYNAMIC_DRAW);
    capacity = grown;
  }
  if (bytes) glBufferSubData(target, 0, static_cast<GLsizeiptr>(bytes), data);
}

}  // namespace rd::gl
