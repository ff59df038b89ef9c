/*
 * Reads a loaded scene into plain boxes, points and angles, then follows the player's dashes over
 * them. Survey is the entry: it maps objects to JSON paths, gathers solids, player, sectors and
 * targets, then calls the helpers for enemies, cones and traps. FollowTheDashes comes last because
 * it needs the sectors, targets and player values filled in. The results point at the scene's
 * objects, so the scene must outlive the survey. Time does not run: traps and cones become lists
 * of sampled moments or directions to test one by one.
 */
#include "app/tools/level_survey.h"

#include <algorithm>
#include <cmath>

#include "enemies/aggro_behaviour.h"
#include "enemies/breakable_target.h"
#include "enemies/destructible.h"
#include "enemies/enemy_provider.h"
#include "enemies/field_of_view.h"
#include "enemies/patrol_behaviour.h"
#include "enemies/patrol_rotate_behaviour.h"
#include "enemies/scene_data_error.h"
#include "enemies/trap.h"
#include "levels/level_sector.h"
#include "levels/level_sectors_provider.h"
#include "levels/sector_exit.h"
#include "levels/sector_start_point.h"
#include "platform/core/layers.h"
#include "platform/core/scene_object.h"
#include "platform/core/transform.h"
#include "platform/json/parse.h"
#include "platform/physics/collider.h"
#include "platform/physics/rigidbody.h"
#include "platform/scene/content.h"
#include "player/damaging.h"
#include "player/dash_behaviour.h"
#include "player/dash_target.h"
#include "player/health.h"

namespace rd::app::tools {
namespace {

// Moments sampled over a trap's cycle: positions along its path, angles of its spin.
constexpr float kDegToRad = 3.14159265358979f / 180.0f;
constexpr int kPathSamples = 9;
// Steps of 15 degrees from 0 to 345; 360 would repeat 0.
constexpr int kSpinSamples = 24;
// Degrees between the directions sampled while a cone turns from one look-at point to the next.
constexpr float kTurnStep = 5;

// Degrees about the up axis: 0 along +z, 90 along +x. The height of d plays no part.
float Yaw(const Vec3& d) { return std::atan2(d.x, d.z) / kDegToRad; }

// The matrix columns carry the collider's scale, so their lengths size the box and their
// directions become its axes. A collider of a type not tested for below counts as a unit cube
// before scaling.
Box BoxOf(const Collider& c) {
  const glm::mat4& m = c.transform().localToWorld();
  Box b;
  b.center = Vec3(m * glm::vec4(c.center(), 1));
  float len[3];
  for (int i = 0; i < 3; ++i) {
    const Vec3 col = Vec3(m[i]);
    len[i] = glm::length(col);
    b.axis[i] = len[i] > 0 ? col / len[i] : (i == 0 ? kRight : i == 1 ? kUp : kForward);
  }
  Vec3 local{0.5f};
  if (const auto* box = dynamic_cast<const BoxCollider*>(&c)) {
    local = box->size() * 0.5f;
  } else if (const auto* sphere = dynamic_cast<const SphereCollider*>(&c)) {
    const float r = sphere->radius() * std::max({len[0], len[1], len[2]});
    b.half = Vec3(r);
    return b;
  } else if (const auto* capsule = dynamic_cast<const CapsuleCollider*>(&c)) {
    local = Vec3(capsule->radius());
    const int d = static_cast<int>(capsule->direction());
    // Half the height along the capsule's own axis, but at least the radius: radius 0.5 and height
    // 2 give 1 along it and 0.5 across.
    local[d] = std::max(capsule->height() * 0.5f, capsule->radius());
  }
  b.half = Vec3(local.x * len[0], local.y * len[1], local.z * len[2]);
  return b;
}

// The slab test of a..b against the box grown by `inflate`: the entry and exit fractions.
bool Slabs(const Box& box, const Vec3& a, const Vec3& b, float inflate, float& t0, float& t1) {
  // The fractions start as the whole segment and each axis narrows them; once t0 passes t1 the
  // segment misses. From x = -2 to 2 against a half extent of 1, they become 0.25 and 0.75.
  t0 = 0;
  t1 = 1;
  for (int i = 0; i < 3; ++i) {
    const float p = glm::dot(a - box.center, box.axis[i]);
    const float d = glm::dot(b - a, box.axis[i]);
    const float h = box.half[i] + inflate;
    // Parallel to this pair of faces: there is no crossing to divide for, so the start must
    // already lie between them.
    if (std::fabs(d) < 1e-9f) {
      if (std::fabs(p) > h) return false;
      continue;
    }
    float lo = (-h - p) / d, hi = (h - p) / d;
    if (lo > hi) std::swap(lo, hi);
    t0 = std::max(t0, lo);
    t1 = std::min(t1, hi);
    if (t0 > t1) return false;
  }
  return true;
}

bool Below(const SceneObject* o, const SceneObject* root) {
  for (; o; o = o->parent())
    if (o == root) return true;
  return false;
}

template <class T>
std::vector<T*> AllBelow(const LoadedScene& scene, bool includeInactive = false) {
  std::vector<T*> out;
  for (const auto& root : scene.roots) root->GetComponentsInChildren(out, includeInactive);
  return out;
}

// Walks the JSON and the built objects side by side. Where the object has fewer children than the
// JSON lists, they cannot be paired, so the walk stops and PlaceOf falls back to this object's
// path.
void MapPaths(const json::Document& node, const SceneObject& o, const std::string& path,
              std::map<const SceneObject*, std::string>& into) {
  into[&o] = path;
  if (!node.is_object()) return;
  const auto children = node.find("children");
  if (children == node.end() || !children->is_array()) return;
  const size_t n = children->size(), total = o.childCount();
  if (total < n) return;
  // An instance's own children come after the template's.
  const size_t offset = node.contains("instance") ? total - n : 0;
  // With two children from the template and one written in the instance, total is 3 and offset 2,
  // so JSON child 0 is object child 2.
  for (size_t j = 0; j < n; ++j)
    MapPaths((*children)[j], *o.child(offset + j), path + "/children/" + std::to_string(j), into);
}

Vec3 Rotate(const Vec3& v, const Vec3& axis, float degrees) {
  return glm::angleAxis(degrees * kDegToRad, axis) * v;
}

// Takes each trap's trigger boxes at rest and places them at every combination of sampled offset
// and angle. A trap that both moves and spins yields 9 x 24 = 216 moments, one that does neither
// yields one.
void SurveyTraps(const LoadedScene& scene, LevelSurvey& s) {
  for (const rd::Trap* trap : AllBelow<rd::Trap>(scene)) {
    Trap t;
    t.object = &trap->object();
    std::vector<Collider*> colliders;
    trap->object().GetComponentsInChildren(colliders, /*includeInactive=*/true);
    std::vector<const Collider*> volumes;
    for (const Collider* c : colliders)
      if (c->isTrigger()) volumes.push_back(c);
    for (const Collider* c : volumes) t.rest.push_back(BoxOf(*c));
    const Transform* moved = trap->_objectToModify.get();
    const Vec3 pivot = moved ? moved->position() : trap->transform().position();
    std::vector<Vec3> offsets{Vec3(0)};
    if (moved && trap->_enableMoves && trap->_moveToTarget && trap->_moveToTargetSpeed > 0 && trap->_moveBackSpeed > 0) {
      t.moves = true;
      t.pathFrom = pivot;
      t.pathTo = trap->_moveToTarget->position();
      offsets.clear();
      for (int k = 0; k < kPathSamples; ++k)
        offsets.push_back((t.pathTo - t.pathFrom) * (static_cast<float>(k) / (kPathSamples - 1)));
    }
    std::vector<float> angles{0};
    Vec3 axis{0, 1, 0};
    if (moved && trap->_enableRotations && trap->_rotationAxis != Vec3(0) && trap->_angularSpeed != 0) {
      // The axis is given in the moved object's own space, so its rotation brings it to world
      // space, where the boxes are.
      axis = glm::normalize(moved->rotation() * trap->_rotationAxis);
      angles.clear();
      for (int k = 0; k < kSpinSamples; ++k) angles.push_back(360.0f * k / kSpinSamples);
    }
    t.blinks = moved && trap->_enableActivation && trap->_disableDuration > 0;
    for (const Vec3& offset : offsets)
      for (float angle : angles) {
        std::vector<Box> moment;
        for (size_t i = 0; i < volumes.size(); ++i) {
          Box b = t.rest[i];
          // Only volumes carried by the moved object change place; the others keep their resting
          // box in every moment.
          if (moved && Below(&volumes[i]->object(), &moved->object())) {
            b.center = pivot + offset + Rotate(b.center - pivot, axis, angle);
            for (Vec3& a : b.axis) a = Rotate(a, axis, angle);
          }
          moment.push_back(b);
        }
        t.moments.push_back(std::move(moment));
      }
    s.traps.push_back(std::move(t));
  }
}

void SurveyCones(const LoadedScene& scene, LevelSurvey& s) {
  for (const FieldOfView* fov : AllBelow<FieldOfView>(scene)) {
    Cone c;
    c.object = &fov->object();
    c.eye = fov->transform().position();
    c.radius = fov->viewRadius;
    c.angle = fov->viewAngle;
    c.obstacleMask = fov->obstacleMask;
    c.restYaw = fov->transform().eulerAngles().y;
    // The rest direction is always there, so a test over all yaws never passes on an empty list.
    c.yaws.push_back(c.restYaw);
    if (const auto* turner = fov->GetComponent<PatrolRotateBehaviour>()) {
      std::vector<float> looks;
      for (const Ref<Transform>& t : turner->lookAtTransforms)
        if (t) looks.push_back(Yaw(t->position() - c.eye));
      for (size_t i = 0; i < looks.size(); ++i) {
        c.yaws.push_back(looks[i]);
        if (i == 0) continue;
        // The turn takes the short way round, as a look-at does.
        float delta = std::remainder(looks[i] - looks[i - 1], 360.0f);
        // From 170 to -170 the short way is +20: four steps add 175, 180 and 185, while the end
        // direction was pushed above. Values past 180 do no harm, as Sees wraps the difference.
        const int steps = static_cast<int>(std::fabs(delta) / kTurnStep);
        for (int k = 1; k < steps; ++k) c.yaws.push_back(looks[i - 1] + delta * k / steps);
      }
    }
    s.cones.push_back(std::move(c));
  }
}

void SurveyEnemies(const LoadedScene& scene, LevelSurvey& s) {
  for (const EnemyProvider* provider : AllBelow<EnemyProvider>(scene)) {
    Enemy e;
    e.object = &provider->object();
    e.position = provider->transform().position();
    const auto* patrol = provider->GetComponent<PatrolBehaviour>();
    const auto* turner = provider->GetComponent<PatrolRotateBehaviour>();
    const auto* aggro = provider->GetComponent<AggroBehaviour>();
    e.kind = patrol && aggro ? "chaser" : patrol ? "patrol" : turner ? "turner" : "enemy";
    if (patrol && patrol->_pointToMove) e.route = {e.position, patrol->_pointToMove->position()};
    if (turner)
      for (const Ref<Transform>& t : turner->lookAtTransforms)
        if (t) e.lookAt.push_back(t->position());
    if (aggro) e.aggroRadius = aggro->_aggroRadius;
    s.enemies.push_back(std::move(e));
  }
}

// Plays each sector's dashes on a copy of the hit points and writes the chain and the reached
// flags. The copy is shared by all sectors, so a later sector's target killed in passing stays
// dead when its own sector begins.
void FollowTheDashes(LevelSurvey& s, const Vec3& hitOffset) {
  std::vector<float> hp;
  for (const Target& t : s.targets) hp.push_back(t.hp);
  const auto alive = [&](size_t i) { return hp[i] > 0; };
  for (size_t si = 0; si < s.sectors.size(); ++si) {
    const Sector& sector = s.sectors[si];
    if (!sector.hasStart) continue;
    // The player's list after placement: every target still standing, this sector's and later ones'.
    std::vector<size_t> list;
    int worst = 1;
    for (size_t i = 0; i < s.targets.size(); ++i)
      if (s.targets[i].sector >= static_cast<int>(si)) {
        list.push_back(i);
        // Immortal targets are left out, as no number of dashes kills them; the floor on damage
        // avoids a division by zero.
        if (!s.targets[i].immortal)
          worst = std::max(worst, static_cast<int>(std::ceil(s.targets[i].hp / std::max(s.playerDamage, 0.01f))));
      }
    const auto sectorDone = [&] {
      return std::none_of(sector.targets.begin(), sector.targets.end(), [&](int i) { return alive(static_cast<size_t>(i)); });
    };
    Vec3 p = sector.start;
    // Bounds a chain that never clears the sector, such as one that keeps meeting an immortal
    // target. Three targets needing at most 3 hits each allow 4 * 3 * 3 + 16 = 52 dashes.
    const size_t limit = 4 * list.size() * static_cast<size_t>(worst) + 16;
    for (size_t n = 0; n < limit && !sectorDone(); ++n) {
      const int pick = NearestLiveTarget(
          p, list, [&](size_t i) { return s.targets[i].position; }, [&](size_t i) { return alive(i); });
      if (pick < 0) break;
      // pick indexes list, not s.targets.
      const Vec3 at = s.targets[list[static_cast<size_t>(pick)]].position;
      // With a constant distance the dash can overshoot: from x = 0 towards a target at x = 3 with
      // distance 5 it ends at x = 5.
      const Vec3 to = s.constantDistance ? p + SafeNormalize(at - p) * s.dashDistance : at;
      s.chain.push_back({p, to, static_cast<int>(si)});
      for (size_t i : list) {
        if (!alive(i) || s.targets[i].immortal) continue;
        // The hit sphere, not the player's position, is swept along the dash, so both ends are
        // shifted by the offset. Every live mortal target on the way is hurt, once per dash.
        const bool hit = std::any_of(s.targets[i].hitBoxes.begin(), s.targets[i].hitBoxes.end(),
                                     [&](const Box& b) { return b.Touches(p + hitOffset, to + hitOffset, s.playerRadius); });
        if (hit) hp[i] -= s.playerDamage;
      }
      p = to;
    }
  }
  s.reached.clear();
  for (size_t i = 0; i < s.targets.size(); ++i) s.reached.push_back(!alive(i));
}

}  // namespace

bool Box::Contains(const Vec3& p, float inflate) const {
  for (int i = 0; i < 3; ++i)
    if (std::fabs(glm::dot(p - center, axis[i])) > half[i] + inflate) return false;
  return true;
}

bool Box::Touches(const Vec3& a, const Vec3& b, float inflate) const {
  float t0, t1;
  return Slabs(*this, a, b, inflate, t0, t1);
}

// A start inside the box gives 0.
float Box::Enter(const Vec3& a, const Vec3& b) const {
  float t0, t1;
  return Slabs(*this, a, b, 0, t0, t1) ? t0 : -1;
}

bool Cone::Sees(const Vec3& p, float yaw, const std::vector<Solid>& solids) const {
  const Vec3 v = p - eye;
  if (glm::length(v) > radius) return false;
  const Vec3 flat{v.x, 0, v.z};
  // A point almost straight above or below the eye has no bearing, so the opening is not tested.
  if (glm::length(flat) > 1e-4f) {
    // Wraps the difference: 170 against -170 is 20 degrees off, not 340. Half the opening lies on
    // each side of the yaw.
    const float off = std::fabs(std::remainder(Yaw(flat) - yaw, 360.0f));
    if (off > angle * 0.5f) return false;
  }
  for (const Solid& solid : solids) {
    if (!InMask(obstacleMask, solid.layer)) continue;
    const float t = solid.box.Enter(eye, p);
    // A solid hides the point only if the ray enters it before reaching the point; one that
    // contains the eye does not block.
    if (t >= 0 && t < 1 && !solid.box.Contains(eye)) return false;
  }
  return true;
}

// Climbs from the object to the first ancestor with a recorded path, which covers objects that
// come from a template. A null object gives two empty strings.
Place LevelSurvey::PlaceOf(const SceneObject* object) const {
  Place place;
  if (!object) return place;
  place.object = ObjectPath(*object);
  for (const SceneObject* o = object; o; o = o->parent())
    if (auto it = jsonPaths.find(o); it != jsonPaths.end()) {
      place.json = it->second;
      break;
    }
  return place;
}

LevelSurvey Survey(const LoadedScene& scene, const std::string& relativeFile, const std::string& fileText) {
  LevelSurvey s;
  s.file = relativeFile;
  s.name = scene.name;
  // Objects are paired with the JSON by position, so the text must parse and list as many objects
  // as the scene has roots. Otherwise the map stays empty and places carry no JSON path.
  json::Document doc;
  if (json::Parse(fileText, doc) && doc.is_object())
    if (const auto objects = doc.find("objects"); objects != doc.end() && objects->is_array() &&
                                                  objects->size() == scene.roots.size())
      for (size_t i = 0; i < scene.roots.size(); ++i)
        MapPaths((*objects)[i], *scene.roots[i], "/objects/" + std::to_string(i), s.jsonPaths);

  const std::optional<int> groundLayer = LayerTable::Default().Find("Ground");
  for (const Collider* c : AllBelow<Collider>(scene)) {
    if (c->isTrigger() || !c->enabled()) continue;
    const Rigidbody* body = c->attachedRigidbody();
    if (body && !body->isKinematic()) continue;  // it moves when pushed: no wall
    Solid solid{BoxOf(*c), c->object().layer(), &c->object(), groundLayer && c->object().layer() == *groundLayer};
    s.solids.push_back(solid);
  }

  Vec3& hitOffset = s.hitOffset;
  std::vector<DashBehaviour*> dashers = AllBelow<DashBehaviour>(scene);
  // A sling player carries a dash that stays off: its launches are aimed, not chained.
  std::erase_if(dashers, [](const DashBehaviour* d) { return !d->enabled(); });
  if (!dashers.empty()) {
    const DashBehaviour& dash = *dashers.front();
    s.hasDasher = true;
    s.dashDistance = dash.DashDistance();
    s.constantDistance = dash.ConstantDistance;
    s.playerStart = dash.transform().position();
    // Without a sphere the default radius and offset stay.
    if (const auto* sphere = dash.GetComponent<SphereCollider>()) {
      const Box b = BoxOf(*sphere);
      s.playerRadius = b.half.x;
      hitOffset = b.center - s.playerStart;
    }
    if (const auto* damaging = dash.GetComponent<Damaging>()) s.playerDamage = damaging->Damage();
  }

  std::vector<LevelSectorsProvider*> providers = AllBelow<LevelSectorsProvider>(scene);
  s.isLevel = !providers.empty();
  if (s.isLevel) {
    std::vector<LevelSector*> sectors;
    // Only the first provider's sectors are surveyed, in the order the search returns them, which
    // is also the order the dashes follow.
    providers.front()->object().GetComponentsInChildren(sectors);
    for (const LevelSector* ls : sectors) {
      Sector sector;
      sector.object = &ls->object();
      if (const auto* start = ls->object().GetComponentInChildren<SectorStartPoint>()) {
        sector.hasStart = true;
        sector.start = start->transform().position();
        sector.startObject = &start->object();
      }
      if (const auto* exit = ls->object().GetComponentInChildren<SectorExit>()) {
        sector.hasExit = true;
        sector.exit = exit->transform().position();
        sector.exitObject = &exit->object();
      }
      std::vector<DashTarget*> targets;
      ls->object().GetComponentsInChildren(targets);
      for (const DashTarget* dt : targets) {
        Target t;
        t.object = &dt->object();
        t.position = dt->transform().position();
        // The sector is pushed after its targets, so the current size is its index.
        t.sector = static_cast<int>(s.sectors.size());
        t.enemy = dt->GetComponent<EnemyProvider>() != nullptr;
        if (const auto* health = dt->GetComponent<Health>()) {
          t.hp = health->HP();
          t.immortal = health->IsImmutable();
        }
        std::vector<Collider*> colliders;
        dt->object().GetComponentsInChildren(colliders);
        for (const Collider* c : colliders)
          if (c->isTrigger() && c->enabled()) t.hitBoxes.push_back(BoxOf(*c));
        sector.targets.push_back(static_cast<int>(s.targets.size()));
        s.targets.push_back(std::move(t));
      }
      s.sectors.push_back(std::move(sector));
    }
  }
  for (const auto* b : AllBelow<BreakableTarget>(scene)) s.props.push_back(&b->object());
  // An object with both components is listed once.
  for (const auto* d : AllBelow<Destructible>(scene))
    if (std::find(s.props.begin(), s.props.end(), &d->object()) == s.props.end()) s.props.push_back(&d->object());
  SurveyEnemies(scene, s);
  SurveyCones(scene, s);
  SurveyTraps(scene, s);
  // When this is skipped, reached stays empty, so it must not be indexed without isLevel and
  // hasDasher.
  if (s.isLevel && s.hasDasher) FollowTheDashes(s, hitOffset);
  return s;
}

}  // namespace rd::app::tools
