/*
 * Creates and counts GL objects, builds shader programs and streams data into growing buffers.
 * NewProgram runs each stage through WithPrelude and Compile, then links; both steps take their
 * verdict from FailureLog, where an empty string means success.
 */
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

// The driver's log of a shader or program whose status `what` is false; empty when it is true.
std::string FailureLog(GLuint id, GLenum what, void (*getiv)(GLuint, GLenum, GLint*),
                       void (*getLog)(GLuint, GLsizei, GLsizei*, GLchar*)) {
  GLint ok = 0;
  getiv(id, what, &ok);
  if (ok) return {};
  GLint n = 0;
  getiv(id, GL_INFO_LOG_LENGTH, &n);
  // One byte more than the reported length keeps the text terminated and log[0] readable even when
  // the length is 0.
  std::vector<char> log(static_cast<size_t>(n) + 1);
  getLog(id, n, nullptr, log.data());
  // A failure must never come back as an empty string, since callers would take it for success.
  return log[0] ? std::string(log.data()) : std::string("no log");
}

// The source with its #version line replaced by the prelude, where the GL needs one.
std::string WithPrelude(const char* source) {
  std::string text(source);
  if (!kShaderPrelude) return text;
  size_t body = 0;
  // The version directive is only recognised at the very start of the source. For "#version 330
  // core" the newline is at index 17, so the body starts at 18.
  if (text.compare(0, 8, "#version") == 0) {
    body = text.find('\n');
    body = body == std::string::npos ? text.size() : body + 1;
  }
  return kShaderPrelude + text.substr(body);
}

GLuint Compile(GLenum kind, const char* source, std::string* error) {
  GLuint s = glCreateShader(kind);
  const std::string text = WithPrelude(source);
  const char* code = text.c_str();
  glShaderSource(s, 1, &code, nullptr);
  glCompileShader(s);
  if (std::string log = FailureLog(s, GL_COMPILE_STATUS, glGetShaderiv, glGetShaderInfoLog); !log.empty()) {
    if (error) *error = std::string(kind == GL_VERTEX_SHADER ? "vertex shader: " : "fragment shader: ") + log;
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
  // Counted before linking, so a program that fails to link is included; shader objects are not
  // counted.
  ++c.objectsCreated;
  glAttachShader(p, vs);
  glAttachShader(p, fs);
  glLinkProgram(p);
  // Attached shaders are only flagged here; GL frees them when the program goes.
  glDeleteShader(vs);
  glDeleteShader(fs);
  if (std::string log = FailureLog(p, GL_LINK_STATUS, glGetProgramiv, glGetProgramInfoLog); !log.empty()) {
    if (error) *error = "link: " + log;
    glDeleteProgram(p);
    return 0;
  }
  return p;
}

void Upload(GLenum target, GLuint buffer, size_t& capacity, const void* data, size_t bytes) {
  glBindBuffer(target, buffer);
  if (bytes > capacity) {
    // Starts at 4096 and doubles: a first upload of 10000 bytes allocates 16384.
    size_t grown = capacity ? capacity : 4096;
    while (grown < bytes) grown *= 2;
    // New storage drops the old contents, which is fine because each upload rewrites the data from
    // offset 0. The capacity must therefore belong to this one buffer.
    glBufferData(target, static_cast<GLsizeiptr>(grown), nullptr, GL_DYNAMIC_DRAW);
    capacity = grown;
  }
  if (bytes) glBufferSubData(target, 0, static_cast<GLsizeiptr>(bytes), data);
}

}  // namespace rd::gl
