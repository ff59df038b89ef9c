#include "platform/json/parse.h"

#include <cstddef>
#include <cstdint>
#include <exception>
#include <string>
#include <unordered_set>
#include <utility>

namespace rd::json {
namespace {

using Sax = nlohmann::json_sax<Document>;

// The library's tag "[json.exception.parse_error.101] " says nothing to a person editing a file.
std::string WithoutTag(std::string_view what) {
  if (const auto tag_end = what.find("] "); tag_end != std::string_view::npos) what.remove_prefix(tag_end + 2);
  return std::string(what);
}

std::string LineAndColumn(std::string_view text, std::size_t position) {
  if (position > text.size()) position = text.size();
  std::size_t line = 1, column = 1;
  for (std::size_t i = 0; i < position; ++i) {
    if (text[i] == '\n') {
      ++line;
      column = 1;
    } else {
      ++column;
    }
  }
  return "line " + std::to_string(line) + ", column " + std::to_string(column);
}

// Builds the tree itself (the library's own builder has no depth limit and no hook for keys)
// with an explicit stack of open containers, so nothing here recurses. A pointer to an open
// container stays valid: its parent only grows after it is closed.
class BoundedBuilder final : public Sax {
 public:
  BoundedBuilder(std::string_view text, const ParseOptions& options) : text_(text), options_(options) {}

  Document root;
  Result error;  // set when parsing stopped

  bool null() override { return Put(nullptr); }
  bool boolean(bool v) override { return Put(v); }
  bool number_integer(number_integer_t v) override { return Put(v); }
  bool number_unsigned(number_unsigned_t v) override { return Put(v); }
  bool number_float(number_float_t v, const string_t&) override { return Put(v); }
  bool string(string_t& v) override { return Put(std::move(v)); }
  bool binary(binary_t&) override { return Fail("", "binary values are not JSON text"); }

  bool start_object(std::size_t) override { return Open(Document::object()); }
  bool start_array(std::size_t) override { return Open(Document::array()); }
  bool end_object() override { return Close(); }
  bool end_array() override { return Close(); }

  bool key(string_t& k) override {
    Frame& f = frames_.back();
    f.key = k;
    f.has_key = true;
    if (!f.keys.insert(k).second) {
      const std::string message = "duplicate key \"" + k + "\"";
      if (options_.duplicate_keys == DuplicateKeys::Error) return Fail(Path(), message);
      if (options_.warnings) {
        Result w = Result::Error(Path(), message + "; the last value is used");
        w.source = options_.source;
        options_.warnings->push_back(w.Describe());
      }
    }
    // ordered_json keeps the first position of a key and takes the later value.
    slot_ = &(*f.node)[k];
    return true;
  }

  bool parse_error(std::size_t position, const std::string&, const nlohmann::detail::exception& ex) override {
    if (error.ok == false) return false;  // a fault of ours stopped the parser first
    const int id = ex.id;
    std::string what = WithoutTag(ex.what());
    if (id >= 100 && id < 200) return Fail("", "malformed JSON: " + what);  // already has line and column
    // A number beyond double range and the like: valid text, a value out of range.
    return Fail(Path(), "malformed JSON: " + what + " at " + LineAndColumn(text_, position));
  }

 private:
  struct Frame {
    Document* node;
    std::size_t index = 0;  // arrays: the element being read
    std::string key;        // objects: the key whose value is being read
    bool has_key = false;
    std::unordered_set<std::string> keys;
  };

  template <class V>
  Document* Place(V&& v) {
    if (frames_.empty()) {
      root = Document(std::forward<V>(v));
      return &root;
    }
    Frame& f = frames_.back();
    if (f.node->is_array()) return &f.node->emplace_back(std::forward<V>(v));
    *slot_ = Document(std::forward<V>(v));
    return slot_;
  }

  void Completed() {
    if (frames_.empty()) return;
    Frame& f = frames_.back();
    if (f.node->is_array()) {
      ++f.index;
    } else {
      f.has_key = false;
    }
  }

  template <class V>
  bool Put(V&& v) {
    Place(std::forward<V>(v));
    Completed();
    return true;
  }

  bool Open(Document empty) {
    if (static_cast<int>(frames_.size()) >= options_.max_depth)
      return Fail(Path(), "nested deeper than " + std::to_string(options_.max_depth) + " arrays and objects");
    Document* node = Place(std::move(empty));
    frames_.emplace_back().node = node;
    return true;
  }

  bool Close() {
    frames_.pop_back();
    Completed();
    return true;
  }

  // The JSON pointer of the value being read.
  std::string Path() const {
    std::string path;
    for (const Frame& f : frames_) {
      if (f.node->is_array()) {
        path += '/';
        path += std::to_string(f.index);
      } else if (f.has_key) {
        path += '/';
        for (char c : f.key) {
          if (c == '~')
            path += "~0";
          else if (c == '/')
            path += "~1";
          else
            path += c;
        }
      }
    }
    return path;
  }

  bool Fail(std::string path, std::string message) {
    if (error.ok) {
      error = Result::Error(std::move(path), std::move(message));
      error.source = options_.source;
    }
    return false;
  }

  std::string_view text_;
  const ParseOptions& options_;
  std::vector<Frame> frames_;
  Document* slot_ = nullptr;
};

}  // namespace

Result Parse(std::string_view text, Document& out, const ParseOptions& options) {
  BoundedBuilder builder(text, options);
  bool ok = false;
  try {
    ok = Document::sax_parse(text.begin(), text.end(), &builder, nlohmann::detail::input_format_t::json, true, false);
  } catch (const Document::exception& e) {
    // The parser reports through parse_error; this keeps any other kind a Result as well.
    Result r = Result::Error("", "malformed JSON: " + WithoutTag(e.what()));
    r.source = options.source;
    return r;
  }
  if (!ok) {
    if (builder.error.ok) {
      builder.error = Result::Error("", "malformed JSON");
      builder.error.source = options.source;
    }
    return builder.error;
  }
  out = std::move(builder.root);
  return Result::Ok();
}

}  // namespace rd::json
