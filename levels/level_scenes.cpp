/*
 * Judges scenes by building them and searching their objects, then turns what it finds into
 * messages that name the file, the object or the JSON path. Of keeps one verdict per build index,
 * and LevelListFaults draws on it for each entry it checks; InitialRecordFaults puts the level
 * number check in front. FieldPlace takes another route: it reads the scene's JSON text, where
 * FindField searches for the place a field is written.
 */
#include "levels/level_scenes.h"

#include <fmt/format.h>

#include "flow/game_behaviour.h"
#include "levels/level_sector.h"
#include "levels/level_sectors_provider.h"
#include "levels/save_data_file.h"
#include "levels/sector_exit.h"
#include "levels/sector_start_point.h"
#include "platform/core/world.h"
#include "platform/json/parse.h"
#include "platform/scene/content.h"
#include "platform/scene/scene_manager.h"
#include "player/dash_target.h"
#include "player/health.h"

namespace rd {
namespace {

// Walks up the parents and puts each name in front, so an Exit below Room below Level reads
// Level/Room/Exit.
std::string Names(const SceneObject& object) {
  std::string place = object.name();
  for (const SceneObject* p = object.parent(); p; p = p->parent()) place = p->name() + "/" + place;
  return place;
}

// The first fault of the level structure below `provider`, as the sectors provider's and the
// sectors' set-up will find their parts; empty when the level can be played.
std::string StructureFault(const LevelSectorsProvider& provider) {
  std::vector<LevelSector*> sectors;
  // This search and those below pass over inactive objects, so a part that exists but is switched
  // off counts as absent.
  provider.object().GetComponentsInChildren(sectors);
  if (sectors.empty())
    return fmt::format("LevelSectorsProvider on '{}' has no active LevelSector below it; a level needs one sector "
                       "at least",
                       Names(provider.object()));
  for (const LevelSector* sector : sectors) {
    const SceneObject& o = sector->object();
    if (!o.GetComponentInChildren<SectorStartPoint>())
      return fmt::format("LevelSector on '{}' has no active SectorStartPoint below it, where the player enters it",
                         Names(o));
    if (!o.GetComponentInChildren<SectorExit>())
      return fmt::format("LevelSector on '{}' has no active SectorExit below it, where the player leaves it", Names(o));
    std::vector<DashTarget*> targets;
    o.GetComponentsInChildren(targets);
    // The Health has to be on the target's own object, not on a parent or child. A sector without
    // targets passes.
    for (const DashTarget* target : targets)
      if (!target->GetComponent<Health>())
        return fmt::format("DashTarget on '{}' has no Health on its object; a target of a sector dies by it",
                           Names(target->object()));
  }
  return {};
}

// The JSON path below the object description `d` at `path` of the first component of type
// `type`, or of an override of it that sets `field`; empty when there is none.
std::string FindField(const json::Document& d, const std::string& path, std::string_view type, std::string_view field) {
  // Searches depth first: the object's own components, then its overrides, then its children. A
  // path grows on the way down, for example /objects/0/children/2/components/1/fields/_saveData.
  if (!d.is_object()) return {};
  const auto typed = [&](const json::Document& c) {
    const auto t = c.find("type");
    return c.is_object() && t != c.end() && t->is_string() && t->get<std::string>() == type;
  };
  // Returns `at` unchanged when the field is not set; the override search relies on that to tell
  // the two cases apart.
  const auto inFields = [&](const json::Document& c, const std::string& at) {
    const auto f = c.find("fields");
    return f != c.end() && f->is_object() && f->contains(std::string(field)) ? at + "/fields/" + std::string(field) : at;
  };
  // The first component of the type ends the search even if it leaves the field out, since the
  // field's default then applies there.
  if (const auto list = d.find("components"); list != d.end() && list->is_array())
    for (std::size_t i = 0; i < list->size(); ++i)
      if (typed((*list)[i])) return inFields((*list)[i], path + "/components/" + std::to_string(i));
  if (const auto list = d.find("overrides"); list != d.end() && list->is_array())
    for (std::size_t i = 0; i < list->size(); ++i) {
      const std::string at = path + "/overrides/" + std::to_string(i);
      // An override that doesn't set the field is skipped, unlike a component, because the value
      // then comes from somewhere else.
      if (typed((*list)[i]) && inFields((*list)[i], at) != at) return inFields((*list)[i], at);
    }
  if (const auto list = d.find("children"); list != d.end() && list->is_array())
    for (std::size_t i = 0; i < list->size(); ++i)
      if (std::string found = FindField((*list)[i], path + "/children/" + std::to_string(i), type, field); !found.empty())
        return found;
  return {};
}

}  // namespace

std::string FieldPlace(Content& content, int buildIndex, std::string_view type, std::string_view field) {
  std::string file;
  // A ContentError ends the search, not the caller: the result is the place known so far, which is
  // the file name, or an empty string if ScenePath itself threw.
  try {
    const std::string& rel = content.ScenePath(buildIndex);
    file = content.folder() + "/" + rel;
    json::Document doc;
    if (!json::Parse(content.ReadFile(rel), doc) || !doc.is_object()) return file;
    if (const auto objects = doc.find("objects"); objects != doc.end() && objects->is_array())
      for (std::size_t i = 0; i < objects->size(); ++i)
        if (std::string found = FindField((*objects)[i], "/objects/" + std::to_string(i), type, field); !found.empty())
          return file + ": at " + found;
  } catch (const ContentError&) {
  }
  return file;
}

LevelScenes::LevelScenes(World& world) : world_(world) {}

std::string LevelScenes::FileName(const std::string& relative) const {
  return world_.Service<Content>().folder() + "/" + relative;
}

// The returned reference stays valid while later calls add verdicts, because map entries don't
// move. If loading throws, nothing is stored and the next call tries again.
const SceneVerdict& LevelScenes::Of(int buildIndex) {
  if (auto it = verdicts_.find(buildIndex); it != verdicts_.end()) return it->second;
  Content& content = world_.Service<Content>();
  // The built scene lives only for this call, so the verdict holds flags and text and no pointers
  // into it.
  const std::unique_ptr<LoadedScene> scene = content.LoadScene(buildIndex);
  SceneVerdict verdict;
  for (const auto& root : scene->roots) {
    if (root->GetComponentInChildren<GameBehaviour>(/*includeInactive=*/true)) verdict.holdsController = true;
    // Only the provider search stops at the first hit; the controller search above still has to
    // cover the remaining roots.
    if (verdict.hasSectorsProvider) continue;
    if (const LevelSectorsProvider* provider = root->GetComponentInChildren<LevelSectorsProvider>()) {
      verdict.hasSectorsProvider = true;
      if (std::string fault = StructureFault(*provider); !fault.empty())
        verdict.structureFault = scene->file + ": " + fault;
    }
  }
  return verdicts_.emplace(buildIndex, std::move(verdict)).first->second;
}

std::vector<std::string> LevelScenes::LevelListFaults(const LevelsData& levels, const std::string& file,
                                                      std::string_view root) {
  Content& content = world_.Service<Content>();
  const int count = content.sceneCount();
  std::vector<std::string> faults;
  const auto check = [&](const std::string& path, const LevelInfo& info) {
    // `root` brings its own leading slash: with /fields/saveDataWrapper, the third entry reads
    // /fields/saveDataWrapper/levelsData/LevelInfos/2/levelSceneIndex.
    const std::string at = fmt::format("{}: at {}/levelsData/{}/levelSceneIndex: ", file, root, path);
    const int index = info.levelSceneIndex;
    // Tested before Of, which throws for such an index; this way the fault joins the list and the
    // remaining entries are still checked.
    if (index < 0 || index >= count) {
      faults.push_back(at + fmt::format("{} names no scene of the build list (it has build indices 0 to {})", index,
                                        count - 1));
      return;
    }
    const SceneVerdict& verdict = Of(index);
    const std::string scene = content.ScenePath(index);
    // A scene with both a controller and a sectors provider is not rejected here; it goes on to
    // the structure test. A structure fault is added without the entry's path, so two entries
    // naming the same broken scene add the same line twice.
    if (verdict.holdsController && !verdict.hasSectorsProvider)
      faults.push_back(at + fmt::format("{} names {}, the main scene (it holds the game controller), not a level scene",
                                        index, scene));
    else if (!verdict.hasSectorsProvider)
      faults.push_back(at + fmt::format("{} names {}, which is no level scene: none of its active objects holds a "
                                        "LevelSectorsProvider",
                                        index, scene));
    else if (!verdict.structureFault.empty())
      faults.push_back(verdict.structureFault);
  };
  // Default is checked only for an empty list, the one case in which SceneBuildIndex plays it.
  if (levels.LevelInfos.empty()) {
    check("Default", levels.Default);
  } else {
    for (std::size_t i = 0; i < levels.LevelInfos.size(); ++i)
      check("LevelInfos/" + std::to_string(i), levels.LevelInfos[i]);
  }
  return faults;
}

std::vector<std::string> InitialRecordFaults(LevelScenes& scenes, const SaveDataWrapper& record,
                                             const std::string& assetFile) {
  std::vector<std::string> faults;
  // A bad level number doesn't end the check, so its fault and those of the level list are
  // returned together.
  if (record.Level < 1)
    faults.push_back(fmt::format("{}: at /fields/saveDataWrapper/Level: {} is below 1; levels count from 1", assetFile,
                                 record.Level));
  for (std::string& fault : scenes.LevelListFaults(record.levelsData, assetFile, "/fields/saveDataWrapper"))
    faults.push_back(std::move(fault));
  return faults;
}

void FailContent(World& world, const std::string& message) {
  // Kept before the throw, so the scene manager has the message even if the exception is caught on
  // its way up.
  world.Service<SceneManager>().KeepContentError(message);
  throw ContentError(message);
}

}  // namespace rd
