#pragma once
// Builds the objects of one scene file, with the template files its instances and
// "template:NAME" references name, into a LoadedScene. Internal to Content.
//
// Ids live in scopes: the scene file is one scope, and every instance of a template file
// gets its own, so two instances of "enemy" may both hold an object "hips" and each
// instance's references stay inside its own copy. An override and an instance's appended
// children are written in the outer file and resolve there.

#include <map>
#include <memory>
#include <string>

#include "platform/json/codec.h"
#include "platform/scene/content.h"

namespace rd::scene_detail {

// Builds `doc` (the parsed scene file `file`, a path under the content folder's parent)
// into `out`. Throws ContentError naming the file and the JSON path; then nothing is kept.
void ReadScene(Content& content, const std::string& file, const json::Document& doc, LoadedScene& out);

// Parses content text bounded and strictly (duplicate keys are errors); throws ContentError.
json::Document ParseContent(const std::string& file, const std::string& text);

// Scene and template files as parsed before, by path under the content folder, each with the
// text it was parsed from. Every build of a scene instances the same template files, and a
// level is built twice (checked when the game starts, loaded when played): without this most
// parses would repeat one already made. Text that differs from the kept one is parsed anew;
// a file that does not parse is not kept.
class ParsedFiles {
 public:
  // `file` names the file in a parse error (ParseContent).
  std::shared_ptr<const json::Document> Parse(const std::string& relative, const std::string& file, std::string text);

 private:
  struct Kept {
    std::string text;
    std::shared_ptr<const json::Document> doc;
  };
  std::map<std::string, Kept> kept_;
};

// Throws ContentError "FILE: at PATH: what" ("/" for the document itself).
[[noreturn]] void Fail(const std::string& file, const std::string& path, const std::string& what);

// "a number", "an object": what a message says was found.
std::string Kind(const json::Document& d);

// Names of assets and template files become file names: letters, digits, '_' and '-' only.
bool IsPlainName(const std::string& name);

}  // namespace rd::scene_detail
