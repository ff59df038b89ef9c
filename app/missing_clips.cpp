/*
 * Checks the clip names used in scenes and templates against the WAV files of the content's audio
 * folder. MissingSoundClips gathers the files, parses each one and hands its tree to Walk, which
 * descends recursively and appends a message per bad reference to one shared list. A file that
 * does not parse throws ContentError and ends the check.
 */
#include "app/missing_clips.h"

#include <algorithm>
#include <filesystem>
#include <system_error>

#include "platform/json/parse.h"
#include "platform/scene/content.h"

namespace rd::app {
namespace {

namespace fs = std::filesystem;

// The name the audio back end accepts: a plain file name below audio/.
bool PlainName(const std::string& clip) {
  return clip != ".." && clip.find('/') == std::string::npos && clip.find('\\') == std::string::npos;
}

// A key as a JSON-pointer segment, as the loader's messages write it.
std::string Segment(const std::string& key) {
  std::string out;
  // One pass over the input keeps the tilde written for a slash from being escaped again: "a/b~c"
  // gives "a~1b~0c".
  for (char c : key) out += c == '~' ? "~0" : c == '/' ? "~1" : std::string(1, c);
  return out;
}

// Depth is bounded by the parser's limit.
void Walk(const json::Document& node, const std::string& path, const std::string& file, const fs::path& audio,
          std::vector<std::string>& missing) {
  if (node.is_array()) {
    for (size_t i = 0; i < node.size(); ++i) Walk(node[i], path + "/" + std::to_string(i), file, audio, missing);
    return;
  }
  if (!node.is_object()) return;
  const auto type = node.find("type");
  const auto fields = node.find("fields");
  if (type != node.end() && (*type == "SoundSource" || *type == "MusicTrack") && fields != node.end() && fields->is_object()) {
    const auto clip = fields->find("clip");
    if (clip != fields->end() && clip->is_string()) {
      const std::string name = clip->get<std::string>();
      std::error_code ec;
      // An empty name counts as no clip and is not reported. PlainName comes first, so "../x" is
      // reported without a look at the disk.
      if (!name.empty() && (!PlainName(name) || !fs::is_regular_file(audio / (name + ".wav"), ec)))
        missing.push_back(file + ": at " + path + "/fields/clip: no sound clip \"" + name + "\" (audio/" + name + ".wav)");
    }
  }
  for (const auto& [key, value] : node.items()) Walk(value, path + "/" + Segment(key), file, audio, missing);
}

}  // namespace

std::vector<std::string> MissingSoundClips(Content& content) {
  std::vector<std::string> files;
  for (int i = 0; i < content.sceneCount(); ++i) files.push_back(content.ScenePath(i));
  std::vector<std::string> templates;
  std::error_code ec;
  // With `ec` passed, a missing templates folder gives an empty range instead of throwing.
  for (const fs::directory_entry& e : fs::directory_iterator(fs::path(content.folder()) / "templates", ec))
    if (e.path().extension() == ".json") templates.push_back("templates/" + e.path().filename().string());
  // Directory order is unspecified; sorting keeps the messages in the same order between runs.
  std::sort(templates.begin(), templates.end());
  files.insert(files.end(), templates.begin(), templates.end());

  const fs::path audio = fs::path(content.folder()) / "audio";
  std::vector<std::string> missing;
  for (const std::string& file : files) {
    json::Document doc;
    json::ParseOptions options;
    options.source = file;
    if (json::Result r = json::Parse(content.ReadFile(file), doc, options); !r) throw ContentError(r.Describe());
    Walk(doc, "", file, audio, missing);
  }
  return missing;
}

}  // namespace rd::app
