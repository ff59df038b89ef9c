#pragma once
// Components of the physics example scene: a kinematic body swept along a line, a trigger
// that reports what enters it, and a humanoid puppet that is killed and falls. They write
// "[EXAMPLE] ..." lines so a headless run shows what happened.

#include <string>

#include "platform/core/component.h"
#include "platform/core/math.h"

namespace rd {
class Puppet;
}

namespace rd::app {

// Moves the Rigidbody on its object to `to` over `duration` seconds, through MovePosition.
class ExampleSweep : public Behaviour {
 public:
  Vec3 to{0};
  float duration = 1;
  template <class F>
  static void Describe(F& f) {
    f.Field("to", &ExampleSweep::to);
    f.Field("duration", &ExampleSweep::duration);
  }
  void OnFirstFrame() override;
};

// Logs every trigger entry of the colliders on its object.
class ExampleTriggerLog : public Behaviour {
 public:
  template <class F>
  static void Describe(F&) {}
  void OnTriggerEnter(Collider& other) override;
};

// Builds a humanoid rig below its object, kills it after `killAfter` seconds of game time
// and reports when the limp body has come to rest.
class ExampleRagdoll : public Behaviour {
 public:
  float killAfter = 0.5f;
  float height = 1.8f;
  template <class F>
  static void Describe(F& f) {
    f.Field("killAfter", &ExampleRagdoll::killAfter);
    f.Field("height", &ExampleRagdoll::height);
  }
  void OnCreate() override;
  void OnFirstFrame() override;

 private:
  static Task<void> KillAndWatch(ExampleRagdoll* self);
  Ref<Puppet> puppet_;
};

}  // namespace rd::app
