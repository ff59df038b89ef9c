/*
 * Takes the nearest target from the dash control and hands the connection line two end points and
 * a reachability flag. While the lines are disabled OnFrame returns at once, so it cannot show the
 * line again.
 */
#include "player/draw_near_object_connection.h"

#include "levels/required_reference.h"
#include "platform/core/scene_object.h"
#include "platform/core/transform.h"
#include "player/connection_line.h"
#include "player/dash_behaviour.h"
#include "player/dash_target.h"

namespace rd {
namespace {
// Lifts the line off the ground so it does not flicker into it.
constexpr float kLift = 0.02f;
}  // namespace

void DrawNearObjectConnection::SetLineShown(bool shown) {
  if (_enemyLineConnection && _enemyLineConnection->object().activeSelf() != shown)
    _enemyLineConnection->object().SetActive(shown);
}

void DrawNearObjectConnection::OnFrame() {
  if (_linesIsDisabled) return;
  DashTarget* target = nullptr;
  if (!RequireReference(_dashBehaviour, *this, "_dashBehaviour").TryGetNearestTarget(target)) {
    SetLineShown(false);
    return;
  }
  SetLineShown(true);
  const DashBehaviour& dash = *_dashBehaviour;
  const Vec3 from = transform().position();
  const Vec3 to = target->transform().position();
  ConnectionLine& line = RequireReference(_enemyLineConnection, *this, "_enemyLineConnection");
  // With a dash distance of 5 and a slack of 1, a target 6 away still counts as reachable and one
  // 6.5 away does not. A homing dash has no such limit.
  line.SetReachable(!dash.ConstantDistance || glm::distance(from, to) <= dash.DashDistance() + _reachSlack);
  const Vec3 u = SafeNormalize(to - from);
  const Vec3 start = from + kLift * kUp;
  const Vec3 end = to + kLift * kUp - u * _offset;
  line.SetPositions(start, end);
}

void DrawNearObjectConnection::OnDeactivate() { SetLineShown(false); }

void DrawNearObjectConnection::DisableLines() {
  _linesIsDisabled = true;
  SetLineShown(false);
}

void DrawNearObjectConnection::EnableLines() {
  _linesIsDisabled = false;
  // Shown without asking for a target; the next OnFrame hides the line again if there is none.
  SetLineShown(true);
}

}  // namespace rd
