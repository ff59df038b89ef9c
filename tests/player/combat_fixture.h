#pragma once
// A world with physics and small builders for the combat tests: targets, enemies with loot,
// a dash player, and SetField, which sets a described field by its scene name (the way a
// scene file does) before the component is created.

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <string_view>
#include <type_traits>
#include <vector>

#include "enemies/enemy_provider.h"
#include "enemies/loot.h"
#include "enemies/money_stack.h"
#include "levels/game_settings.h"
#include "enemies/enemies_types.h"
#include "platform/core/layers.h"
#include "platform/core/registry.h"
#include "platform/physics/register_physics.h"
#include "platform/ragdoll/register_ragdoll.h"
#include "platform/core/scene_object.h"
#include "platform/core/world.h"
#include "platform/input/input.h"
#include "platform/log/log.h"
#include "platform/physics/collider.h"
#include "platform/physics/physics_world.h"
#include "platform/physics/rigidbody.h"
#include "platform/render/line_renderer.h"
#include "platform/render/particle_effect.h"
#include "player/character_ragdoll_data_provider.h"
#include "player/connection_line.h"
#include "player/damaging.h"
#include "player/dash_behaviour.h"
#include "player/dash_player_provider.h"
#include "player/dash_target.h"
#include "player/draw_near_object_connection.h"
#include "player/health.h"
#include "player/player_provider.h"
#include "player/player_types.h"

namespace rd::test {

template <class T, class V>
struct FieldSetter {
  T& obj;
  std::string_view name;
  V& value;
  bool found = false;
  template <class C, class M>
  void Field(const char* n, M C::*p) {
    if constexpr (std::is_assignable_v<M&, V>) {
      if (!found && name == n) {
        static_cast<C&>(obj).*p = value;
        found = true;
      }
    }
  }
  template <class C>
  void Op(const char*, void (C::*)()) {}
};

template <class T, class V>
void SetField(T& obj, std::string_view name, V value) {
  FieldSetter<T, V> setter{obj, name, value};
  T::Describe(setter);
  ASSERT_TRUE(setter.found) << "no field " << name << " of that type";
}

inline const int kPlayerLayer = *LayerTable::Default().Find("Player");
inline const int kEnemyLayer = *LayerTable::Default().Find("Enemy");
inline const int kRagdollLayer = *LayerTable::Default().Find("EnemyRagdoll");

class CombatTest : public ::testing::Test {
 protected:
  static constexpr double kFrame = 0.02;

  CombatTest() {
    // Instantiation copies components through their registered descriptions.
    TypeRegistry& r = TypeRegistry::Global();
    RegisterPhysicsTypes(r);
    RegisterRagdollTypes(r);
    RegisterPlayerTypes(r);
    RegisterEnemiesTypes(r);
    PlayerProvider::playerTransform.reset();
  }
  ~CombatTest() override { PlayerProvider::playerTransform.reset(); }

  log::LogCapture log;
  World world;
  PhysicsWorld& physics = world.Service<PhysicsWorld>();
  Input& input = world.Service<Input>();
  GameSettings settings;

  void Frames(int n, double dt = kFrame) {
    for (int i = 0; i < n; ++i) world.Step(dt);
  }
  // One frame in which the primary pointer goes down (and it is let go the frame after).
  void Tap(double dt = kFrame) {
    input.QueuePointerDown({0.5f, 0.5f});
    world.Step(dt);
    input.QueuePointerUp({0.5f, 0.5f});
  }

  // Detached objects: fields are set before the components are created, as a scene load does.
  static std::unique_ptr<SceneObject> Detached(const std::string& name, Vec3 position, int layer = 0) {
    auto o = std::make_unique<SceneObject>(name);
    o->transform().SetLocalPosition(position);
    o->set_layer(layer);
    return o;
  }
  // At the root of the active scene, or below `parent`.
  SceneObject* Add(std::unique_ptr<SceneObject> o, SceneObject* parent = nullptr) {
    return parent ? parent->AddChild(std::move(o)) : world.AddRoot(std::move(o));
  }

  // A breakable target: a Health (hp) and a DashTarget, no EnemyProvider.
  SceneObject* MakeTarget(const std::string& name, Vec3 position, float hp = 100, bool withHealth = true,
                          SceneObject* parent = nullptr) {
    auto o = Detached(name, position);
    if (withHealth) SetField(*o->AddComponent<Health>(), "_health", hp);
    o->AddComponent<DashTarget>();
    return Add(std::move(o), parent);
  }

  // A money-stack template: a dynamic body with a small box and the stack.
  std::unique_ptr<SceneObject> MoneyTemplate(int value) {
    auto o = Detached("Money", {0, 0, 0}, *LayerTable::Default().Find("Money"));
    auto* rb = o->AddComponent<Rigidbody>();
    auto* box = o->AddComponent<BoxCollider>();
    box->set_size({0.3f, 0.1f, 0.2f});
    auto* stack = o->AddComponent<MoneyStack>();
    SetField(*stack, "rb", Ref<Rigidbody>(rb));
    SetField(*stack, "value", value);
    return o;
  }

  struct EnemyParts {
    SceneObject* object = nullptr;
    Health* health = nullptr;
    EnemyProvider* provider = nullptr;
    BoxCollider* trigger = nullptr;
    Rigidbody* part = nullptr;  // one ragdoll part on "EnemyRagdoll", kinematic until death
  };
  std::vector<std::unique_ptr<SceneObject>> templates;

  // An enemy: Health, DashTarget, EnemyProvider with a trigger volume (switched off on death
  // unless `keepTrigger`), a one-part ragdoll and a Loot of `lootCount` stacks worth `value`.
  EnemyParts MakeEnemy(const std::string& name, Vec3 position, float hp = 100, int lootCount = 0, int value = 10,
                   float radius = 1, bool keepTrigger = false, SceneObject* parent = nullptr) {
    EnemyParts e;
    auto o = Detached(name, position, kEnemyLayer);
    e.health = o->AddComponent<Health>();
    SetField(*e.health, "_health", hp);
    o->AddComponent<DashTarget>();
    e.trigger = o->AddComponent<BoxCollider>();
    e.trigger->set_isTrigger(true);
    e.trigger->set_size({1, 2, 1});
    e.trigger->set_center({0, 1, 0});
    auto part = Detached(name + " Pelvis", {0, 1, 0}, kRagdollLayer);
    e.part = part->AddComponent<Rigidbody>();
    part->AddComponent<SphereCollider>()->set_radius(0.3f);
    auto* ragdoll = o->AddComponent<CharacterRagdollDataProvider>();
    ragdoll->ragdollParts.emplace_back(e.part);
    auto* loot = o->AddComponent<Loot>();
    templates.push_back(MoneyTemplate(value));
    SetField(*loot, "_moneyTemplate", Ref<SceneObject>(templates.back().get()));
    SetField(*loot, "_count", lootCount);
    SetField(*loot, "_lootDropRadius", radius);
    e.provider = o->AddComponent<EnemyProvider>();
    e.provider->ragdollDataProvider = Ref<CharacterRagdollDataProvider>(ragdoll);
    SetField(*e.provider, "_enemyLoot", Ref<Loot>(loot));
    if (!keepTrigger)
      SetField(*e.provider, "_deactivateCollidersOnDie", std::vector<Ref<Collider>>{Ref<Collider>(e.trigger)});
    o->AddChild(std::move(part));
    e.object = Add(std::move(o), parent);
    return e;
  }

  struct PlayerParts {
    SceneObject* object = nullptr;
    Rigidbody* rb = nullptr;
    SphereCollider* collider = nullptr;
    Health* health = nullptr;
    DashBehaviour* dash = nullptr;
    DashPlayerProvider* provider = nullptr;
    DrawNearObjectConnection* connection = nullptr;
    SceneObject* line = nullptr;
    SceneObject* arrow = nullptr;
    ParticleEffect* died = nullptr;
  };

  // The dash player: a kinematic body without gravity carrying Damaging, a Health and the
  // dash components; its line object holds the arrow head.
  PlayerParts MakePlayer(Vec3 position, bool constantDistance = true, float distance = 5, float speed = 20,
                         float cooldown = 1) {
    PlayerParts p;
    auto o = Detached("Player", position, kPlayerLayer);
    p.rb = o->AddComponent<Rigidbody>();
    p.rb->set_isKinematic(true);
    p.rb->set_useGravity(false);
    p.collider = o->AddComponent<SphereCollider>();
    p.collider->set_radius(0.4f);
    p.collider->set_center({0, 1, 0});
    o->AddComponent<Damaging>();
    p.health = o->AddComponent<Health>();
    auto* ragdoll = o->AddComponent<CharacterRagdollDataProvider>();
    p.dash = o->AddComponent<DashBehaviour>();
    p.dash->ConstantDistance = constantDistance;
    SetField(*p.dash, "_rb", Ref<Rigidbody>(p.rb));
    SetField(*p.dash, "_dashDistance", distance);
    SetField(*p.dash, "_dashSpeed", speed);
    SetField(*p.dash, "_dashCooldown", cooldown);
    auto line = Detached("Line", {0, 0, 0});
    auto arrow = Detached("Arrow", {0, 0, 0});
    auto* connectionLine = line->AddComponent<ConnectionLine>();
    SetField(*connectionLine, "_line", Ref<LineRenderer>(line->AddComponent<LineRenderer>()));
    SetField(*connectionLine, "_arrow", Ref<SceneObject>(arrow.get()));
    p.connection = o->AddComponent<DrawNearObjectConnection>();
    SetField(*p.connection, "_enemyLineConnection", Ref<ConnectionLine>(connectionLine));
    SetField(*p.connection, "_dashBehaviour", Ref<DashBehaviour>(p.dash));
    p.provider = o->AddComponent<DashPlayerProvider>();
    p.provider->health = Ref<Health>(p.health);
    SetField(*p.provider, "_ragdollDataProvider", Ref<CharacterRagdollDataProvider>(ragdoll));
    SetField(*p.provider, "_dashBehaviour", Ref<DashBehaviour>(p.dash));
    SetField(*p.provider, "_connection", Ref<DrawNearObjectConnection>(p.connection));
    SetField(*p.provider, "_collider", Ref<Collider>(p.collider));
    SetField(*p.provider, "_rb", Ref<Rigidbody>(p.rb));
    p.died = o->AddComponent<ParticleEffect>();
    SetField(*p.provider, "_diedVFXl", Ref<ParticleEffect>(p.died));
    p.arrow = arrow.get();
    line->AddChild(std::move(arrow));
    p.line = line.get();
    o->AddChild(std::move(line));
    p.object = Add(std::move(o));
    return p;
  }
};

}  // namespace rd::test
