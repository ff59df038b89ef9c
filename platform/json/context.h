#pragma once
// State threaded through every Codec call. The scene loader extends the coding by filling in
// `resolver`/`namer` and `user`; plain records need neither.

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

#include "platform/json/result.h"

namespace rd {
class Object;
}

namespace rd::json {

struct ReadOptions {
  // Save files must tolerate keys written by other versions of the game, so plain records
  // ignore unknown keys; scene files set this so a misspelt field is an error, not a no-op.
  bool unknown_keys_are_errors = false;
};

class ReadContext {
 public:
  // Turns an id found in the document into the object it names. Loaders create every object
  // of a document before reading fields, so references resolve at once, in any order.
  struct Resolver {
    virtual ~Resolver() = default;
    // Null when nothing has this id.
    virtual Object* ResolveObject(std::string_view id) = 0;
  };

  // Pushes one path segment for its lifetime.
  class [[nodiscard]] PathScope {
   public:
    explicit PathScope(ReadContext& ctx) : ctx_(ctx) {}
    ~PathScope() { ctx_.segments_.pop_back(); }
    PathScope(const PathScope&) = delete;
    PathScope& operator=(const PathScope&) = delete;

   private:
    ReadContext& ctx_;
  };

  ReadContext() = default;
  explicit ReadContext(ReadOptions o) : options(o) {}

  ReadOptions options;
  Resolver* resolver = nullptr;
  void* user = nullptr;  // free for the extending loader

  PathScope At(std::string_view key);
  PathScope At(std::size_t index);

  // The current JSON pointer; "" at the document itself.
  std::string Path() const;

  // Records a fault at the current path and returns false, so codecs can `return ctx.Fail(..)`.
  // Only the first fault is kept: it is the one that stopped decoding.
  bool Fail(std::string message);

  bool failed() const { return !error_.ok; }
  const Result& error() const { return error_; }

 private:
  std::vector<std::string> segments_;  // already escaped for a JSON pointer
  Result error_;
};

class WriteContext {
 public:
  // Gives the id under which a referenced object is written.
  struct Namer {
    virtual ~Namer() = default;
    // Empty when the object has no id in the document being written; it is written as null.
    virtual std::string IdOf(const Object& object) = 0;
  };

  Namer* namer = nullptr;  // without one, references are written as null
  void* user = nullptr;
};

}  // namespace rd::json
