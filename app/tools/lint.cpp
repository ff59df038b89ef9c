/*
 * Turns the problems of a content folder and its levels into findings and an exit code. The inner
 * Lint runs the content check first, then loads and surveys the scenes, applies LintLevel to those
 * that are levels, and prints everything as text or JSON. LintLevel works mostly on the survey's
 * sampled data, but its last rules read the components through the object pointers, so the scenes
 * and their world must stay alive until the findings are made. The outer Lint only handles the
 * command line.
 */
#include "app/tools/lint.h"

#include <CLI/CLI.hpp>
#include <fmt/format.h>

#include <cmath>

#include "app/check_content.h"
#include "app/launcher.h"
#include "app/tools/tools.h"
#include "app/types.h"
#include "enemies/field_of_view.h"
#include "enemies/scene_data_error.h"
#include "enemies/trap.h"
#include "platform/core/paths.h"
#include "platform/core/scene_object.h"
#include "platform/core/world.h"
#include "platform/json/json.h"
#include "platform/scene/content.h"

namespace rd::app::tools {
namespace {

// How far above its position a target, start point or exit is tested against solids: the ground's
// top face is at the position itself.
constexpr float kLift = 0.25f;
// Between the points of a dash that a cone is asked about.
constexpr float kPathStep = 0.25f;

// Rewinds first because the writer left the position at the end. It also closes f, so the caller
// must not use or close it again.
std::string Read(std::FILE* f) {
  std::string text;
  std::rewind(f);
  for (int c; (c = std::fgetc(f)) != EOF;) text += static_cast<char>(c);
  std::fclose(f);
  return text;
}

// A line of --check-content, "FILE: at PATH: what" (or "FILE: what"), as a finding.
Finding FromContentLine(std::string line) {
  // From "ragdash: a.json: at /x: bad" come file "a.json", json "/x" and message "bad"; the 9 is
  // the length of the prefix, the 5 that of ": at ". A line with no ": " becomes the message
  // whole.
  Finding f;
  f.rule = "content";
  if (line.rfind("ragdash: ", 0) == 0) line.erase(0, 9);
  if (const size_t at = line.find(": at "); at != std::string::npos) {
    f.file = line.substr(0, at);
    const size_t end = line.find(": ", at + 5);
    f.json = line.substr(at + 5, end == std::string::npos ? std::string::npos : end - at - 5);
    f.message = end == std::string::npos ? "" : line.substr(end + 2);
  } else if (const size_t colon = line.find(": "); colon != std::string::npos) {
    f.file = line.substr(0, colon);
    f.message = line.substr(colon + 2);
  } else {
    f.message = line;
  }
  return f;
}

// Runs the content check into temporary files and makes a finding of each non-empty line of its
// error output; its standard output is thrown away.
std::vector<Finding> ContentFindings(const std::string& folder) {
  std::FILE* out = std::tmpfile();
  std::FILE* err = std::tmpfile();
  CheckContent(folder, false, out, err);
  std::fclose(out);
  std::vector<Finding> findings;
  const std::string text = Read(err);
  size_t from = 0;
  while (from < text.size()) {
    size_t end = text.find('\n', from);
    if (end == std::string::npos) end = text.size();
    if (end > from) findings.push_back(FromContentLine(text.substr(from, end - from)));
    from = end + 1;
  }
  return findings;
}

// The index counts from 0 and must be in range; a sector without an object is named by a number
// counted from 1.
std::string SectorName(const LevelSurvey& s, int sector) {
  return s.sectors[static_cast<size_t>(sector)].object ? "'" + s.sectors[static_cast<size_t>(sector)].object->name() + "'"
                                                       : "sector " + std::to_string(sector + 1);
}

// Points along every dash of the chain, for the cones.
std::vector<Vec3> PathPoints(const LevelSurvey& s) {
  std::vector<Vec3> points;
  for (const DashStep& step : s.chain) {
    const float length = glm::distance(step.from, step.to);
    // At least one step, so a dash of no length does not divide by zero. A length of 1.1 gives n =
    // 5, hence 6 points 0.22 apart.
    const int n = std::max(1, static_cast<int>(std::ceil(length / kPathStep)));
    for (int k = 0; k <= n; ++k) points.push_back(step.from + (step.to - step.from) * (static_cast<float>(k) / n));
  }
  return points;
}

}  // namespace

ContentSurvey::ContentSurvey() : world(std::make_unique<World>()) {}
ContentSurvey::~ContentSurvey() {
  // The scenes' objects go before the world whose assets they name.
  surveys.clear();
  scenes.clear();
}

// A scene that throws ContentError leaves a blank survey and a null scene, so index i means scene
// i in both lists. If the scene count itself cannot be read, both lists stay empty and loadErrors
// holds the reason.
std::unique_ptr<ContentSurvey> SurveyContent(const std::string& contentFolder) {
  RegisterAllTypes();
  auto survey = std::make_unique<ContentSurvey>();
  survey->world->Service<AppPaths>().contentFolder = contentFolder;
  Content& content = survey->world->Service<Content>();
  int count = 0;
  try {
    count = content.sceneCount();
  } catch (const ContentError& e) {
    survey->loadErrors.push_back(e.what());
    return survey;
  }
  for (int i = 0; i < count; ++i) {
    try {
      std::unique_ptr<LoadedScene> scene = content.LoadScene(i);
      const std::string rel = content.ScenePath(i);
      // The survey's raw pointers stay valid after the scene is moved into the list, as only the
      // owning pointer moves. A failed read throws before either push, which keeps the two lists
      // level.
      survey->surveys.push_back(Survey(*scene, rel, content.ReadFile(rel)));
      survey->scenes.push_back(std::move(scene));
    } catch (const ContentError& e) {
      survey->loadErrors.push_back(e.what());
      survey->surveys.emplace_back();
      survey->scenes.emplace_back();
    }
  }
  return survey;
}

// Scenes that are not levels give no findings. The two rules about a blocked path are warnings,
// the rest errors.
std::vector<Finding> LintLevel(const LevelSurvey& s, const std::string& contentFolder) {
  std::vector<Finding> findings;
  const auto add = [&](bool error, const char* rule, const SceneObject* object, std::string message) {
    const Place place = s.PlaceOf(object);
    findings.push_back({error, rule, contentFolder + "/" + s.file, place.json, place.object, std::move(message)});
  };
  if (!s.isLevel) return findings;

  for (const Sector& sector : s.sectors)
    if (sector.targets.empty())
      add(true, "no-targets", sector.object,
          "LevelSector has no active DashTarget below it: nothing can die in it, so it never completes");

  // reached is filled only when there is a dasher, so this check must come before the index.
  // Sectors without a start were never dashed through, so their targets are not judged.
  if (s.hasDasher)
    for (size_t i = 0; i < s.targets.size(); ++i) {
      const Target& t = s.targets[i];
      if (s.reached[i] || !s.sectors[static_cast<size_t>(t.sector)].hasStart) continue;
      // The order of the reasons matters: an immune target is named as such even if it also lacks
      // a volume.
      std::string why;
      if (t.immortal)
        why = "its Health is immune, so no dash kills it";
      else if (t.hitBoxes.empty())
        why = "it has no trigger volume for the dashing player to enter";
      else
        why = "no dash of the chain enters its trigger volume";
      add(true, "unreachable", t.object,
          "target cannot be reached by dashing from the start of " + SectorName(s, t.sector) +
              fmt::format(" (dashes of {:g} at the nearest live target): ", s.dashDistance) + why);
    }

  // Reports at most one solid per point. Ground is skipped, and so are the object's own colliders,
  // found by climbing from the solid up to the object.
  const auto inSolid = [&](const SceneObject* object, const Vec3& at, const char* what) {
    for (const Solid& solid : s.solids) {
      if (solid.ground || solid.object == object) continue;
      bool own = false;
      for (const SceneObject* o = solid.object; o && !own; o = o->parent()) own = o == object;
      if (own || !solid.box.Contains(at + Vec3(0, kLift, 0))) continue;
      add(true, "inside-solid", object,
          std::string(what) + " lies inside the solid collider of '" + ObjectPath(*solid.object) + "'");
      return;
    }
  };
  for (const Target& t : s.targets) inSolid(t.object, t.position, "target");
  for (const Sector& sector : s.sectors) {
    if (sector.hasStart) inSolid(sector.startObject, sector.start, "start point");
    if (sector.hasExit) inSolid(sector.exitObject, sector.exit, "exit");
  }

  for (const Trap& trap : s.traps) {
    for (size_t si = 0; si < s.sectors.size(); ++si) {
      const Sector& sector = s.sectors[si];
      if (!sector.hasStart) continue;
      // The hit sphere is tested as its centre against the box grown by the radius on each axis,
      // which is slightly generous at the corners.
      const Vec3 body = sector.start + s.hitOffset;
      const bool touches = std::any_of(trap.moments.begin(), trap.moments.end(), [&](const std::vector<Box>& m) {
        return std::any_of(m.begin(), m.end(), [&](const Box& b) { return b.Contains(body, s.playerRadius); });
      });
      if (touches)
        add(true, "trap-on-start", trap.object,
            "trap reaches the start point of " + SectorName(s, static_cast<int>(si)) + " during its cycle");
    }
    // A blinking trap can be passed while it is off, and without dashes there is no path to block.
    if (trap.blinks || s.chain.empty()) continue;
    // Different moments may be covered by different dashes; one moment that touches no dash is
    // enough to give no warning.
    const bool alwaysBlocked = std::all_of(trap.moments.begin(), trap.moments.end(), [&](const std::vector<Box>& m) {
      return std::any_of(s.chain.begin(), s.chain.end(), [&](const DashStep& d) {
        return std::any_of(m.begin(), m.end(), [&](const Box& b) {
          return b.Touches(d.from + s.hitOffset, d.to + s.hitOffset, s.playerRadius);
        });
      });
    });
    if (alwaysBlocked && !trap.moments.empty())
      add(false, "trap-blocks-path", trap.object, "trap lies across the dash path at every moment of its cycle");
  }

  // Unlike the trap tests, these points are the player's positions without the hit offset.
  const std::vector<Vec3> path = PathPoints(s);
  for (const Cone& cone : s.cones) {
    for (size_t si = 0; si < s.sectors.size(); ++si) {
      const Sector& sector = s.sectors[si];
      if (!sector.hasStart) continue;
      if (std::any_of(cone.yaws.begin(), cone.yaws.end(), [&](float yaw) { return cone.Sees(sector.start, yaw, s.solids); }))
        add(true, "cone-on-start", cone.object,
            "vision cone sees the start point of " + SectorName(s, static_cast<int>(si)) + " during its cycle");
    }
    if (path.empty()) continue;
    const bool alwaysSeen = std::all_of(cone.yaws.begin(), cone.yaws.end(), [&](float yaw) {
      return std::any_of(path.begin(), path.end(), [&](const Vec3& p) { return cone.Sees(p, yaw, s.solids); });
    });
    if (alwaysSeen)
      add(false, "cone-blocks-path", cone.object, "vision cone sees the dash path at every moment of its cycle");
  }

  // Values the components accept at load but cannot work with: they log once and go on without
  // the feature, which a designer would only notice by playing.
  for (const Trap& t : s.traps) {
    // rd::Trap is the component, the bare Trap the survey's record. The record does not show why a
    // trap stays still, so the raw values are read here.
    const rd::Trap* trap = t.object->GetComponent<rd::Trap>();
    if (!trap) continue;
    if (trap->_enableMoves && trap->_moveToTarget && (trap->_moveToTargetSpeed == 0 || trap->_moveBackSpeed == 0))
      add(true, "refused-value", t.object, "Trap: a movement speed is 0 with _enableMoves on; the object would not move");
    if (trap->_enableRotations && trap->_rotationAxis != Vec3(0) && trap->_angularSpeed == 0)
      add(true, "refused-value", t.object, "Trap: _angularSpeed is 0 with _enableRotations on; the object would not spin");
  }
  for (const Cone& c : s.cones) {
    const FieldOfView* fov = c.object->GetComponent<FieldOfView>();
    // 90 degrees x 0.005 = 0.45 rounds to 0 and is reported; 90 x 0.01 = 0.9 rounds to 1 and
    // passes.
    if (fov && std::nearbyint(fov->viewAngle * fov->meshResolution) <= 0)
      add(true, "refused-value", c.object, "FieldOfView: viewAngle x meshResolution rounds to no ray; the cone would see nothing");
  }
  return findings;
}

// Text output splits by severity, errors to err and warnings to out, with the summary on out; JSON
// puts everything on out as one object. A single error makes the result kContent, while warnings
// alone leave kOk.
int Lint(const std::string& folder, bool json, std::FILE* out, std::FILE* err) {
  std::vector<Finding> findings = ContentFindings(folder);
  const std::unique_ptr<ContentSurvey> survey = SurveyContent(folder);
  int levels = 0;
  for (const LevelSurvey& s : survey->surveys) {
    // Also skips scenes that failed to load, whose blank survey has isLevel false.
    if (!s.isLevel) continue;
    ++levels;
    for (Finding& f : LintLevel(s, folder)) findings.push_back(std::move(f));
  }
  // A scene that fails to load is already among the content findings.
  int errors = 0, warnings = 0;
  for (const Finding& f : findings) (f.error ? errors : warnings)++;
  if (json) {
    json::Document list = json::Document::array();
    for (const Finding& f : findings)
      list.push_back({{"severity", f.error ? "error" : "warning"},
                      {"rule", f.rule},
                      {"file", f.file},
                      {"path", f.json},
                      {"object", f.object},
                      {"message", f.message}});
    const json::Document doc = {{"levels", levels}, {"errors", errors}, {"warnings", warnings}, {"findings", list}};
    std::fprintf(out, "%s\n", json::Dump(doc, json::Style::Compact).c_str());
  } else {
    for (const Finding& f : findings) {
      std::string line = std::string(f.error ? "error" : "warning") + ": " + f.file;
      // A content finding names no object and may lack a path, so both parts are optional.
      if (!f.json.empty()) line += ": at " + f.json;
      if (!f.object.empty()) line += " ('" + f.object + "')";
      line += ": " + f.message + " [" + f.rule + "]";
      std::fprintf(f.error ? err : out, "%s\n", line.c_str());
    }
    std::fprintf(out, "lint: %d level scenes, %d errors, %d warnings\n", levels, errors, warnings);
  }
  return errors > 0 ? kContent : kOk;
}

int Lint(int argc, const char* const* argv, std::FILE* out, std::FILE* err) {
  CLI::App app{"ragdash lint: the content check and the rules a level must keep to be played through", "ragdash lint"};
  bool json = false;
  std::string content;
  app.add_flag("--json", json, "Print one JSON object {levels, errors, warnings, findings: [...]} on standard output");
  app.add_option("--content", content, "Content folder (default: the one the game finds)");
  app.footer("Exit codes: 0 no errors (warnings are listed), 1 bad arguments, 2 errors.");
  if (const std::optional<int> code = ParseTool(app, argc, argv, out, err)) return *code;
  return Lint(content.empty() ? DefaultContentFolder(argv[0]) : content, json, out, err);
}

}  // namespace rd::app::tools
