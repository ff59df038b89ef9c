// A shipped level's physics, measured on the level itself: the main scene with a shipped
// level loaded by the real game from a saved record naming it, in its play state (the start
// button pressed, the player left standing), beside a raw Bullet world cloned from the
// engine's world after the level settled: the same shapes, masses, joints and pair filter,
// replaying the poses the engine's kinematic bodies and moved colliders took at each step,
// and casting the rays and overlaps the game cast. Engine and raw run in alternating rounds
// of the same frames, so both see the same machine. Prints a table for the heaviest level and
// one for the cone level:
//
//   the level's frame (the whole game frame) / the raw clone's work for it
//   the engine's physics work of the frame (steps, delivery, queries) / the raw clone's
//
// `--check` counts only the allocations of the physics work on every shipped level: alive
// enemies, cones and traps, then ragdolls falling with their money flying, then at rest; and
// those of a trap's collider leaving and joining the world.

#include <benchmark/benchmark.h>
#include <btBulletDynamicsCommon.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

#include <unistd.h>

#include "app/types.h"
#include "bench/bench_main.h"
#include "bench/malloc_counter.h"
#include "enemies/enemy_provider.h"
#include "flow/game.h"
#include "flow/game_behaviour.h"
#include "flow/lose.h"
#include "flow/prepare.h"
#include "platform/core/paths.h"
#include "platform/core/scene_object.h"
#include "platform/core/world.h"
#include "platform/physics/detail/impl.h"
#include "platform/physics/collider.h"
#include "platform/physics/joint.h"
#include "platform/physics/physics_world.h"
#include "platform/physics/rigidbody.h"
#include "platform/random/random.h"
#include "platform/scene/scene_manager.h"
#include "player/health.h"
#include "player/player.h"

namespace rd::bench {
namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;
using physics_detail::BodyRec;
using physics_detail::ColliderRec;
using physics_detail::Impl;

constexpr double kFrame = 1.0 / 60;
constexpr int kHeaviestLevel = 3;  // build index: 16 enemies
constexpr int kConeLevel = 8;      // four watchers sweeping their vision cones
constexpr int kShippedLevels = 9;

double Since(Clock::time_point t0) { return std::chrono::duration<double, std::micro>(Clock::now() - t0).count(); }

double Median(std::vector<double> v) {
  std::sort(v.begin(), v.end());
  return v[v.size() / 2];
}

// ------------------------------------------------------------------------ the real game

class ShippedLevel {
 public:
  explicit ShippedLevel(int buildIndex) {
    app::RegisterAllTypes();
    data_ = fs::temp_directory_path() /
            ("ragdash_physics_level_" + std::to_string(getpid()) + "_" + std::to_string(buildIndex));
    fs::create_directories(data_);
    // Level n of a pass is the n-th listed scene: listed in build order, never reshuffled.
    std::string infos;
    for (int i = 1; i <= kShippedLevels; ++i)
      infos += (i > 1 ? ", " : "") + std::string("{\"levelSceneIndex\": ") + std::to_string(i) + "}";
    std::ofstream(data_ / "save_data.json")
        << "{\"Level\": " << buildIndex
        << ", \"LevelCompletedStep\": 0, \"VibrationsEnabled\": true, \"Currency\": 0, \"levelsData\": "
           "{\"needShuffle\": false, \"Default\": {\"levelSceneIndex\": 1}, \"LevelInfos\": ["
        << infos << "]}}";
    auto& paths = world.Service<AppPaths>();
    paths.contentFolder = RAGDASH_CONTENT_DIR;
    paths.dataFolder = data_.string();
    world.Service<SceneManager>().StartWith(0);
    GameBehaviour* game = nullptr;
    for (int i = 0; i < 600 && !(game && game->currentState() && !game->switchUnderWay()); ++i) {
      world.Step(kFrame);
      game = world.FindObjectOfType<GameBehaviour>();
    }
    if (!game || !game->currentState()) return;
    game_ = game;
    game->StartGame();
    for (int i = 0; i < 120; ++i) world.Step(kFrame);  // the first frames of play settle
    playing_ = dynamic_cast<Game*>(game->currentState()) != nullptr;
  }
  ~ShippedLevel() {
    std::error_code ignored;
    fs::remove_all(data_, ignored);
  }
  bool playing() const { return playing_; }
  // The player dies and the lose panel's continue reloads the level into play, as a person
  // would; the physics world and its memory stay.
  bool ContinueAfterDeath() {
    Player* player = world.FindObjectOfType<Player>();
    Health* health = player ? player->GetComponent<Health>() : nullptr;
    if (!health || !game_) return false;
    health->ApplyDamage(1e6f);
    if (!Until<Lose>()) return false;
    // Continue, not retry: a retry starts with a dash at the nearest enemy.
    game_->Continue();
    if (!Until<Game>()) return false;
    for (int i = 0; i < 120; ++i) world.Step(kFrame);
    return dynamic_cast<Game*>(game_->currentState()) != nullptr;
  }
  Impl& impl() { return world.Service<PhysicsWorld>().impl(); }
  // Kills the enemies standing, as launch hits would (ragdolls and money), but the first of
  // each group: no sector is cleared, so the level stays where it is.
  int KillEnemies() {
    std::vector<EnemyProvider*> enemies;
    world.FindObjectsOfType(enemies);
    std::vector<const SceneObject*> spared;
    int killed = 0;
    for (EnemyProvider* e : enemies) {
      const SceneObject* group = e->object().parent();
      if (std::find(spared.begin(), spared.end(), group) == spared.end()) {
        spared.push_back(group);
        continue;
      }
      if (Health* h = e->GetComponent<Health>(); h && h->HP() > 0) {
        h->ApplyDamage(1e6f);
        ++killed;
      }
    }
    return killed;
  }

  World world;

 private:
  template <class State>
  bool Until() {
    for (int i = 0; i < 900; ++i) {
      world.Step(kFrame);
      if (dynamic_cast<State*>(game_->currentState()) && !game_->switchUnderWay()) return true;
    }
    return false;
  }

  fs::path data_;
  GameBehaviour* game_ = nullptr;
  bool playing_ = false;
};

// Counts and times what the physics layer does (the outermost bracket of each piece of work).
struct Watch : physics_detail::Recorder {
  int depth = 0;
  long allocations = 0;
  double micros = 0;
  long startAllocations = 0;
  Clock::time_point start;
  void Began() override {
    if (depth++ > 0) return;
    startAllocations = Allocations();
    start = Clock::now();
  }
  void Ended() override {
    if (--depth > 0) return;
    micros += Since(start);
    allocations += Allocations() - startAllocations;
  }
};

// ------------------------------------------------------------------------ the raw clone

// What the game asked of physics, in order: steps and queries.
struct Asked {
  enum Kind { Step, Ray, Overlap } kind;
  float dt = 0;
  btVector3 origin, dir;
  float length = 0;
  uint32_t mask = 0;
  bool triggers = false;
  int capacity = 0;
};

class RawClone {
 public:
  explicit RawClone(Impl& impl)
      : impl_(impl), dispatcher_(&config_), world_(&dispatcher_, &broadphase_, &solver_, &config_) {
    filter_.clone = this;
    world_.getPairCache()->setOverlapFilterCallback(&filter_);
    world_.setGravity(impl.dynamics.getGravity());
    probe_.setCollisionShape(&probeShape_);
    std::unordered_map<const BodyRec*, btRigidBody*> bodies;
    for (auto& up : impl.bodies) {
      BodyRec* b = up.get();
      if (!b->inWorld) continue;
      bodies[b] = AddBody(*b);
      for (ColliderRec* t : b->triggers) AddObject(*t, true);
    }
    for (auto& up : impl.colliders) {
      ColliderRec* r = up.get();
      if (!r->body && r->object && physics_detail::InWorld(r->object.get())) AddObject(*r, false);
    }
    for (auto& up : impl.joints) {
      const physics_detail::JointRec* j = up.get();
      if (!j->constraint || !bodies.count(j->own) || (j->other && !bodies.count(j->other))) continue;
      AddJoint(*j, *bodies[j->own], j->other ? *bodies[j->other] : btTypedConstraint::getFixedBody());
    }
    recorded_.reserve(1 << 20);
    asked_.reserve(1 << 16);
  }
  ~RawClone() {
    for (auto& c : constraints_) world_.removeConstraint(c.get());
    for (int i = world_.getNumCollisionObjects() - 1; i >= 0; --i) {
      btCollisionObject* o = world_.getCollisionObjectArray()[i];
      if (auto* rb = btRigidBody::upcast(o))
        world_.removeRigidBody(rb);
      else
        world_.removeCollisionObject(o);
    }
  }

  int objects() const { return world_.getNumCollisionObjects(); }
  // What was asked since Forget, of each kind.
  int count(Asked::Kind kind) const {
    return static_cast<int>(std::count_if(asked_.begin(), asked_.end(), [kind](const Asked& a) { return a.kind == kind; }));
  }
  int movers() const { return static_cast<int>(movers_.size()); }
  int pairs() { return world_.getPairCache()->getNumOverlappingPairs(); }
  int manifolds() { return dispatcher_.getNumManifolds(); }

  // The recording side, called from the engine's steps and queries.
  void Forget() {
    recorded_.clear();
    asked_.clear();
  }
  void NoteStep(float dt) {
    Asked a;
    a.kind = Asked::Step;
    a.dt = dt;
    asked_.push_back(a);
    for (const Mover& m : movers_) recorded_.push_back(m.engine->getWorldTransform());
  }
  void NoteRay(const Vec3& origin, const Vec3& dir, float length, uint32_t mask, bool triggers, int capacity) {
    Asked a;
    a.kind = Asked::Ray;
    a.origin = physics_detail::ToBt(origin);
    a.dir = physics_detail::ToBt(dir);
    a.length = length;
    a.mask = mask;
    a.triggers = triggers;
    a.capacity = capacity;
    asked_.push_back(a);
  }
  void NoteOverlap(const Vec3& centre, float radius, uint32_t mask, bool triggers) {
    Asked a;
    a.kind = Asked::Overlap;
    a.origin = physics_detail::ToBt(centre);
    a.length = radius;
    a.mask = mask;
    a.triggers = triggers;
    asked_.push_back(a);
  }

  // Everything recorded since Forget, as a raw Bullet program would do it.
  int Replay() {
    size_t pose = 0;
    int sink = 0;
    for (const Asked& a : asked_) {
      switch (a.kind) {
        case Asked::Step:
          for (Mover& m : movers_) {
            const btTransform& t = recorded_[pose++];
            if (m.kinematicBody) {
              m.raw->setWorldTransform(t);
            } else if (!(t == m.raw->getWorldTransform())) {
              m.raw->setWorldTransform(t);
              world_.updateSingleAabb(m.raw);
            }
          }
          world_.stepSimulation(a.dt, 0);
          break;
        case Asked::Ray:
          sink += a.capacity == 0 ? Nearest(a) : All(a);
          break;
        case Asked::Overlap:
          sink += OverlapCount(a);
          break;
      }
    }
    return sink;
  }

 private:
  struct Mover {
    const btCollisionObject* engine;
    btCollisionObject* raw;
    bool kinematicBody;
  };

  // The engine's own pair filter, asked about the engine's objects the two stand for.
  struct Filter : btOverlapFilterCallback {
    RawClone* clone = nullptr;
    bool needBroadphaseCollision(btBroadphaseProxy* p0, btBroadphaseProxy* p1) const override {
      auto* o0 = static_cast<const btCollisionObject*>(static_cast<btCollisionObject*>(p0->m_clientObject)->getUserPointer());
      auto* o1 = static_cast<const btCollisionObject*>(static_cast<btCollisionObject*>(p1->m_clientObject)->getUserPointer());
      if (!o0 || !o1) return true;
      return clone->impl_.ShouldPair(o0, o1);
    }
  };

  btCollisionShape* Shape(const ColliderRec& r) {
    // As the engine makes them (the same measures and margins), each pointing at the
    // engine's collider, which the engine's per-child filter reads inside compounds.
    std::unique_ptr<btCollisionShape> s;
    const btCollisionShape* e = r.shape.get();
    switch (e->getShapeType()) {
      case BOX_SHAPE_PROXYTYPE: {
        auto* box = static_cast<const btBoxShape*>(e);
        auto b = std::make_unique<btBoxShape>(box->getHalfExtentsWithMargin());
        b->setMargin(box->getMargin());
        s = std::move(b);
        break;
      }
      case SPHERE_SHAPE_PROXYTYPE:
        s = std::make_unique<btSphereShape>(static_cast<const btSphereShape*>(e)->getRadius());
        break;
      case CAPSULE_SHAPE_PROXYTYPE: {
        auto* c = static_cast<const btCapsuleShape*>(e);
        const float radius = c->getRadius(), height = 2 * c->getHalfHeight();
        if (c->getUpAxis() == 0)
          s = std::make_unique<btCapsuleShapeX>(radius, height);
        else if (c->getUpAxis() == 2)
          s = std::make_unique<btCapsuleShapeZ>(radius, height);
        else
          s = std::make_unique<btCapsuleShape>(radius, height);
        break;
      }
      default:
        s = std::make_unique<btEmptyShape>();
    }
    s->setUserPointer(const_cast<ColliderRec*>(&r));
    shapes_.push_back(std::move(s));
    return shapes_.back().get();
  }

  static int LayerBits(const ColliderRec& r) { return static_cast<int>(1u << (r.layer & 31)); }

  btRigidBody* AddBody(const BodyRec& b) {
    const btRigidBody& e = *b.bt;
    btCollisionShape* shape = &empty_;
    int layers = 0;
    if (b.compound) {
      auto c = std::make_unique<btCompoundShape>(false, b.compound->getNumChildShapes());
      for (const ColliderRec* r : b.solids) {
        c->addChildShape(b.compound->getChildTransform(r->child), Shape(*r));
        layers |= LayerBits(*r);
      }
      shape = c.get();
      shapes_.push_back(std::move(c));
    } else if (!b.solids.empty()) {
      shape = Shape(*b.solids[0]);
      layers = LayerBits(*b.solids[0]);
    }
    const float mass = e.getInvMass() > 0 ? 1 / e.getInvMass() : 0;
    btRigidBody::btRigidBodyConstructionInfo ci(mass, nullptr, shape, e.getLocalInertia());
    auto raw = std::make_unique<btRigidBody>(ci);
    raw->setCollisionFlags(e.getCollisionFlags());
    raw->setWorldTransform(e.getWorldTransform());
    raw->setInterpolationWorldTransform(e.getWorldTransform());
    raw->setLinearVelocity(e.getLinearVelocity());
    raw->setAngularVelocity(e.getAngularVelocity());
    raw->setDamping(e.getLinearDamping(), e.getAngularDamping());
    raw->setSleepingThresholds(e.getLinearSleepingThreshold(), e.getAngularSleepingThreshold());
    raw->setFriction(e.getFriction());
    raw->setFlags(e.getFlags());
    raw->setCcdMotionThreshold(e.getCcdMotionThreshold());
    raw->setCcdSweptSphereRadius(e.getCcdSweptSphereRadius());
    raw->setUserPointer(const_cast<btRigidBody*>(&e));
    raw->setUserIndex(layers);
    world_.addRigidBody(raw.get(), btBroadphaseProxy::DefaultFilter, btBroadphaseProxy::AllFilter);
    raw->setGravity(e.getGravity());
    raw->forceActivationState(e.getActivationState());
    if (e.isKinematicObject()) movers_.push_back({&e, raw.get(), true});
    btRigidBody* out = raw.get();
    objects_.push_back(std::move(raw));
    return out;
  }

  void AddObject(const ColliderRec& r, bool attached) {
    const btCollisionObject& e = *r.object;
    auto raw = std::make_unique<btCollisionObject>();
    raw->setCollisionShape(Shape(r));
    raw->setCollisionFlags(e.getCollisionFlags());
    raw->setWorldTransform(e.getWorldTransform());
    raw->setInterpolationWorldTransform(e.getWorldTransform());
    raw->setFriction(e.getFriction());
    raw->setUserPointer(const_cast<btCollisionObject*>(&e));
    raw->setUserIndex(LayerBits(r));
    world_.addCollisionObject(raw.get(), attached ? btBroadphaseProxy::KinematicFilter : btBroadphaseProxy::StaticFilter,
                              btBroadphaseProxy::AllFilter);
    raw->forceActivationState(e.getActivationState());
    // Colliders that may move: the ones moving with a body, and static ones the game moves
    // (traps); unmoved ones cost one comparison per step.
    movers_.push_back({&e, raw.get(), false});
    objects_.push_back(std::move(raw));
  }

  void AddJoint(const physics_detail::JointRec& j, btRigidBody& a, btRigidBody& b) {
    std::unique_ptr<btTypedConstraint> c;
    const btTypedConstraint* e = j.constraint.get();
    if (auto* cone = dynamic_cast<const btConeTwistConstraint*>(e)) {
      auto k = std::make_unique<btConeTwistConstraint>(a, b, cone->getAFrame(), cone->getBFrame());
      k->setLimit(cone->getSwingSpan1(), cone->getSwingSpan2(), cone->getTwistSpan());
      c = std::move(k);
    } else if (auto* hinge = dynamic_cast<const btHingeConstraint*>(e)) {
      auto k = std::make_unique<btHingeConstraint>(a, b, hinge->getAFrame(), hinge->getBFrame());
      k->setLimit(hinge->getLowerLimit(), hinge->getUpperLimit(), 0.9f, 0.3f, 0.5f);
      c = std::move(k);
    } else if (auto* fixed = dynamic_cast<const btGeneric6DofSpring2Constraint*>(e)) {
      c = std::make_unique<btFixedConstraint>(a, b, fixed->getFrameOffsetA(), fixed->getFrameOffsetB());
    } else {
      return;
    }
    c->setEnabled(e->isEnabled());
    world_.addConstraint(c.get(), !j.joint->enableCollision);
    constraints_.push_back(std::move(c));
  }

  static bool Wanted(const btCollisionObject* o, uint32_t mask, bool triggers) {
    return (static_cast<uint32_t>(o->getUserIndex()) & mask) != 0 && (triggers || o->hasContactResponse());
  }

  struct NearestHit : btCollisionWorld::ClosestRayResultCallback {
    uint32_t mask;
    bool triggers;
    NearestHit(const btVector3& f, const btVector3& t, uint32_t m, bool tr)
        : ClosestRayResultCallback(f, t), mask(m), triggers(tr) {}
    bool needsCollision(btBroadphaseProxy* p) const override {
      return Wanted(static_cast<const btCollisionObject*>(p->m_clientObject), mask, triggers);
    }
  };
  int Nearest(const Asked& a) {
    const btVector3 to = a.origin + a.dir * a.length;
    NearestHit cb(a.origin, to, a.mask, a.triggers);
    world_.rayTest(a.origin, to, cb);
    return cb.hasHit();
  }

  // The nearest `capacity` hits, kept in a fixed buffer as the engine's non-allocating cast does.
  struct AllHits : btCollisionWorld::RayResultCallback {
    uint32_t mask;
    bool triggers;
    int capacity;
    int count = 0;
    float kept[16];
    AllHits(uint32_t m, bool t, int c) : mask(m), triggers(t), capacity(std::min(c, 16)) {}
    bool needsCollision(btBroadphaseProxy* p) const override {
      return Wanted(static_cast<const btCollisionObject*>(p->m_clientObject), mask, triggers);
    }
    btScalar addSingleResult(btCollisionWorld::LocalRayResult& r, bool) override {
      const float f = r.m_hitFraction;
      int at = count;
      while (at > 0 && kept[at - 1] > f) --at;
      if (at >= capacity) return m_closestHitFraction;
      for (int k = std::min(count, capacity - 1); k > at; --k) kept[k] = kept[k - 1];
      kept[at] = f;
      count = std::min(count + 1, capacity);
      m_collisionObject = r.m_collisionObject;
      if (count == capacity) m_closestHitFraction = kept[capacity - 1];
      return m_closestHitFraction;
    }
  };
  int All(const Asked& a) {
    AllHits cb(a.mask, a.triggers, a.capacity);
    world_.rayTest(a.origin, a.origin + a.dir * a.length, cb);
    return cb.count;
  }

  struct Touching : btCollisionWorld::ContactResultCallback {
    uint32_t mask;
    bool triggers;
    int count = 0;
    const btCollisionObject* last = nullptr;
    Touching(uint32_t m, bool t) : mask(m), triggers(t) {}
    bool needsCollision(btBroadphaseProxy* p) const override {
      return Wanted(static_cast<const btCollisionObject*>(p->m_clientObject), mask, triggers);
    }
    btScalar addSingleResult(btManifoldPoint&, const btCollisionObjectWrapper*, int, int,
                             const btCollisionObjectWrapper* w, int, int) override {
      if (w->getCollisionObject() != last) ++count;
      last = w->getCollisionObject();
      return 0;
    }
  };
  int OverlapCount(const Asked& a) {
    probeShape_.setUnscaledRadius(a.length);
    probe_.setWorldTransform(btTransform(btQuaternion::getIdentity(), a.origin));
    Touching cb(a.mask, a.triggers);
    world_.contactTest(&probe_, cb);
    return cb.count;
  }

  Impl& impl_;
  btDefaultCollisionConfiguration config_;
  btCollisionDispatcher dispatcher_;
  btDbvtBroadphase broadphase_;
  btSequentialImpulseConstraintSolver solver_;
  btDiscreteDynamicsWorld world_;
  Filter filter_;
  btEmptyShape empty_;
  btSphereShape probeShape_{1};
  btCollisionObject probe_;
  std::vector<std::unique_ptr<btCollisionShape>> shapes_;
  std::vector<std::unique_ptr<btCollisionObject>> objects_;
  std::vector<std::unique_ptr<btTypedConstraint>> constraints_;
  std::vector<Mover> movers_;
  std::vector<btTransform> recorded_;
  std::vector<Asked> asked_;
};

// Times the engine's physics work and feeds the clone what the engine did. The recording is
// not the engine's work: its time is left out of the physics and kept apart (`recording`), to
// be left out of the frame too.
struct Feeder : Watch {
  RawClone* clone = nullptr;
  double recording = 0;
  template <class F>
  void Note(F&& note) {
    const auto t = Clock::now();
    note();
    const double spent = Since(t);
    recording += spent;
    if (depth > 0) start += std::chrono::duration_cast<Clock::duration>(std::chrono::duration<double, std::micro>(spent));
  }
  void Stepped(float dt) override {
    Note([&] { clone->NoteStep(dt); });
  }
  void Ray(const Vec3& o, const Vec3& d, float l, uint32_t m, bool t, int c) override {
    Note([&] { clone->NoteRay(o, d, l, m, t, c); });
  }
  void Overlap(const Vec3& c, float r, uint32_t m, bool t) override {
    Note([&] { clone->NoteOverlap(c, r, m, t); });
  }
};

void Row(const char* what, double value, const char* unit, const char* target, bool met) {
  std::printf("| %-52s | %9.3f %-3s | %-10s | %-4s |\n", what, value, unit, target, met ? "met" : "MISS");
}

// The heaviest level (16 enemies), and the cone level (its watchers cast their fans).
void BM_ShippedLevelTable(benchmark::State& state) {
  const int index = static_cast<int>(state.range(0));
  for (auto _ : state) {
    ShippedLevel level(index);
    if (!level.playing()) {
      state.SkipWithError("the level did not reach its play state");
      return;
    }
    Impl& impl = level.impl();
    RawClone raw(impl);
    Feeder rec;
    rec.clone = &raw;
    impl.recorder = &rec;
    constexpr int kRounds = 15, kFrames = 30;
    std::vector<double> frame, physics, rawTime, frameRatio, physicsRatio;
    int sink = 0, steps = 0, rays = 0, overlaps = 0;
    for (int round = 0; round < kRounds; ++round) {
      raw.Forget();
      rec.micros = 0;
      rec.recording = 0;
      const auto t0 = Clock::now();
      for (int f = 0; f < kFrames; ++f) level.world.Step(kFrame);
      const double e = (Since(t0) - rec.recording) / kFrames;
      const double p = rec.micros / kFrames;
      const auto t1 = Clock::now();
      sink += raw.Replay();
      const double r = Since(t1) / kFrames;
      steps += raw.count(Asked::Step);
      rays += raw.count(Asked::Ray);
      overlaps += raw.count(Asked::Overlap);
      if (round < 2) continue;  // both warm up
      frame.push_back(e);
      physics.push_back(p);
      rawTime.push_back(r);
      frameRatio.push_back(e / r);
      physicsRatio.push_back(p / r);
    }
    impl.recorder = nullptr;
    std::printf("\n| shipped level %d in play, %d objects cloned (%d moved per step) | now | target | |\n|---|---|---|---|\n",
                index, raw.objects(), raw.movers());
    Row("frame of the level, engine / raw Bullet clone", Median(frameRatio), "x", "<= 1.2", Median(frameRatio) <= 1.2);
    std::printf("|   (engine frame %.1f us, raw %.1f us) | | | |\n", Median(frame), Median(rawTime));
    Row("  its physics work alone, engine / raw", Median(physicsRatio), "x", "<= 1.2", Median(physicsRatio) <= 1.2);
    std::printf("|   (engine physics %.1f us) | | | |\n", Median(physics));
    const double frames = kRounds * kFrames;
    std::printf("|   per frame: %.2f steps, %.1f rays, %.1f sphere overlaps | | | |\n", steps / frames, rays / frames,
                overlaps / frames);
    std::printf("|   pairs engine %d raw %d, manifolds engine %d raw %d | | | |\n",
                impl.dynamics.getPairCache()->getNumOverlappingPairs(), raw.pairs(), impl.dispatcher.getNumManifolds(),
                raw.manifolds());
    benchmark::DoNotOptimize(sink);
  }
}
BENCHMARK(BM_ShippedLevelTable)->ArgName("level")->Arg(kHeaviestLevel)->Arg(kConeLevel)->Iterations(1)->Unit(benchmark::kMillisecond);

// For profiles: the level's frames alone.
void BM_HeaviestLevelFrame(benchmark::State& state) {
  ShippedLevel level(kHeaviestLevel);
  if (!level.playing()) {
    state.SkipWithError("the level did not reach its play state");
    return;
  }
  for (auto _ : state) level.world.Step(kFrame);
}
BENCHMARK(BM_HeaviestLevelFrame)->Unit(benchmark::kMicrosecond);

// Allocations of the physics work in the steady states of every shipped level: standing in
// play, then (enemies killed) ragdolls falling and money flying, then ragdolls at rest. A
// frame in which colliders or bodies arrived or left (a prop breaking, a laser switching
// on) is an event, not a steady frame: reported, not counted. A steady frame that builds
// anything (a body rebuilt because its pose changed its scale) counts as an allocation.
long PhysicsAllocations(int moment) {
  long total = 0;
  for (int index = 1; index <= kShippedLevels; ++index) {
    ShippedLevel level(index);
    if (!level.playing()) {
      std::printf("level %d did not reach its play state\n", index);
      return -1;
    }
    Watch watch;
    if (moment > 0) {
      // Once before, as a person's first attempt: the first ragdolls ever grow Bullet's
      // and the engine's lists to their size, which the next attempts reuse. Both attempts
      // scatter the same way (the same draws), so the second meets no new high.
      Random::Shared().Seed(20);
      level.KillEnemies();
      for (int i = 0; i < 300; ++i) level.world.Step(kFrame);
      if (!level.ContinueAfterDeath()) {
        std::printf("level %d: continuing did not reach play again\n", index);
        return -1;
      }
      Random::Shared().Seed(20);
      level.KillEnemies();
      // The kill's own frame builds the ragdolls and drops the money.
      for (int i = 0; i < 3; ++i) level.world.Step(kFrame);
      if (moment > 1)
        for (int i = 0; i < 1200; ++i) level.world.Step(kFrame);
    } else {
      for (int i = 0; i < 30; ++i) level.world.Step(kFrame);
    }
    level.impl().recorder = &watch;
    long steady = 0;
    int events = 0;
    // What arrives after a frame's physics step is built at the next one: both frames are
    // the event's.
    bool arrived = false;
    for (int i = 0; i < 100; ++i) {
      const Impl& impl = level.impl();
      const uint64_t builds = impl.builds, arrivals = impl.arrivals;
      const long before = watch.allocations;
      level.world.Step(kFrame);
      const bool arrives = impl.arrivals != arrivals;
      if (arrives || arrived)
        ++events;
      else
        steady += watch.allocations - before + static_cast<long>(impl.builds - builds);
      arrived = arrives;
    }
    level.impl().recorder = nullptr;
    if (steady || events)
      std::printf("  level %d: %ld allocations or builds in steady frames, %d frames with arrivals\n", index, steady,
                  events);
    total += steady;
  }
  return total;
}

// A laser gate's beam switching off and on, as the trap does all through a level: its
// collider leaves and joins the world, with its body rebuilt around it, every other step.
long SwitchingAllocations() {
  World world;
  SceneObject* gate = world.CreateObject("gate");
  gate->AddComponent<Rigidbody>()->set_isKinematic(true);
  SceneObject* beam = world.CreateObject("beam", gate);
  auto* box = beam->AddComponent<BoxCollider>();
  box->set_isTrigger(true);
  box->set_size({0.1f, 1, 4});
  SceneObject* ground = world.CreateObject("ground");
  ground->AddComponent<BoxCollider>()->set_size({20, 1, 20});
  auto cycle = [&] {
    beam->SetActive(!beam->activeSelf());
    world.Step(kFrame);
  };
  for (int i = 0; i < 10; ++i) cycle();
  const long before = Allocations();
  for (int i = 0; i < 100; ++i) cycle();
  return Allocations() - before;
}

}  // namespace
}  // namespace rd::bench

int main(int argc, char** argv) {
  return rd::bench::BenchMain(
      argc, argv,
      {{"physics of every shipped level in play, 100 frames", [] { return rd::bench::PhysicsAllocations(0); }},
       {"  ragdolls falling and money flying, 100 frames", [] { return rd::bench::PhysicsAllocations(1); }},
       {"  ragdolls at rest, 100 frames", [] { return rd::bench::PhysicsAllocations(2); }},
       {"a trap's beam switching off and on, 100 frames", [] { return rd::bench::SwitchingAllocations(); }}});
}
