#pragma once
// A virtual camera: a pose the main camera can take. Its framing body moves the virtual
// camera's own transform after its follow target; its rotation is whatever its transform holds
// (set by game components in OnLateFrame, e.g. a view that turns to the player's heading).
// CameraBrain updates every active-and-enabled virtual camera and hands the pose and lens of
// the highest-priority one to the main camera.

#include "platform/core/component.h"
#include "platform/core/math.h"
#include "platform/core/object.h"
#include "platform/core/transform.h"

namespace rd {

// Keeps the camera at `offset` from its follow target, lagging per axis.
//
// Frame: by default the offset and the three damping axes are taken in the camera's heading
// frame, the yaw of its own rotation (x right, y world up, z forward along the ground), so a
// camera turned about y orbits its target and keeps it in view; with worldSpaceOffset they are
// world axes. With yaw 0 both frames are the same.
//
// Damping, per axis, is roughly the time in seconds to close 99% of a gap: each update moves
// the camera by the fraction 1 - exp(-dt * ln(100) / damping) of the remaining gap on that
// axis, which after a given time is the same at any frame rate. 0 follows exactly. dt is the
// scaled frame step, so slow motion slows the follow with the rest of the game.
struct FramingBody {
  Vec3 offset{0, 8, -6};
  bool worldSpaceOffset = false;
  float xDamping = 0;
  float yDamping = 0;
  float zDamping = 0;

  template <class F>
  static void Describe(F& f) {
    f.Field("offset", &FramingBody::offset);
    f.Field("worldSpaceOffset", &FramingBody::worldSpaceOffset);
    f.Field("xDamping", &FramingBody::xDamping);
    f.Field("yDamping", &FramingBody::yDamping);
    f.Field("zDamping", &FramingBody::zDamping);
  }
};

struct LensSettings {
  float fieldOfView = 60;  // vertical, degrees

  template <class F>
  static void Describe(F& f) {
    f.Field("fieldOfView", &LensSettings::fieldOfView);
  }
};

class VirtualCamera : public Behaviour {
 public:
  int priority = 10;
  Ref<Transform> follow;
  FramingBody body;
  LensSettings lens;

  // Where the body would put the camera with no damping; its current position without a target.
  Vec3 desiredPosition() const;
  // The next update puts the camera exactly at desiredPosition(), whatever the damping (after a
  // teleport of the target, when a lag across the level would look wrong).
  void SnapToTarget() { snap_ = true; }
  // Moves the transform by one step of `dt` seconds; what CameraBrain calls each frame.
  void UpdateBody(float dt);
  // Whether CameraBrain hands this camera to the main camera now.
  bool isLive() const;

  void OnActivate() override;
  void OnDeactivate() override;

  template <class F>
  static void Describe(F& f) {
    f.Field("priority", &VirtualCamera::priority);
    f.Field("follow", &VirtualCamera::follow);
    f.Field("body", &VirtualCamera::body);
    f.Field("lens", &VirtualCamera::lens);
  }

 private:
  Quat BodyFrame() const;
  bool snap_ = false;
};

}  // namespace rd
