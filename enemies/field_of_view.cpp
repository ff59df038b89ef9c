#include "enemies/field_of_view.h"

#include <cmath>

#include "platform/core/saturate.h"
#include "platform/core/scene_object.h"
#include "platform/core/transform.h"
#include "platform/core/world.h"
#include "platform/physics/collider.h"
#include "platform/physics/rigidbody.h"
#include "platform/render/mesh_renderer.h"
#include "platform/tasks/waits.h"

namespace rd {

namespace {
enum Problem : unsigned { kNoSteps };
constexpr float kDegToRad = 3.14159265358979f / 180.0f;
}  // namespace

Vec3 FieldOfView::viewPosition() const { return (_selfTransform ? *_selfTransform : transform()).position(); }

void FieldOfView::OnFirstFrame() {
  _selfTransform = &transform();
  viewMesh = Mesh{};
  if (MeshRenderer* filter = viewMeshFilter.get()) filter->UpdateMesh(viewMesh);
  searching_ = StartRoutine(FindTargetsWithDelay());
}

// The search runs for as long as the cone is active: a cone switched off and on again
// resumes it, so its visible list never goes stale while the damage next to it reads it.
void FieldOfView::OnActivate() {
  if (searching_) StartRoutine(FindTargetsWithDelay());
}

Task<void> FieldOfView::FindTargetsWithDelay() {
  for (;;) {
    co_await NextFrame();
    FindVisibleTargets();
  }
}

void FieldOfView::OnLateFrame() {
  DrawFieldOfView();
  ShowSeeing();
}

Vec3 FieldOfView::DirFromAngle(float angleInDegrees, bool angleIsGlobal) const {
  if (!angleIsGlobal) angleInDegrees += transform().eulerAngles().y;
  const float a = angleInDegrees * kDegToRad;
  return {std::sin(a), 0, std::cos(a)};
}

void FieldOfView::FindVisibleTargets() {
  visibleTargets.clear();
  PhysicsWorld& physics = world().Service<PhysicsWorld>();
  const Vec3 origin = viewPosition();
  const Vec3 forward = transform().forward();
  // Targets are often triggers (the launched player's body is one), so the search sees them;
  // the sight lines below ignore triggers as every obstacle test does.
  physics.OverlapSphere(origin, viewRadius, targetMask, candidates_, QueryTriggers::Collide);
  for (Collider* c : candidates_) {
    Rigidbody* t = c->attachedRigidbody();
    if (!t) continue;
    const Vec3 to = t->position() - origin;
    const Vec3 dir = SafeNormalize(to);
    if (AngleBetween(forward, dir) < viewAngle / 2) {
      const float dst = glm::length(to);
      RaycastHit hit;
      if (!physics.Raycast(origin, dir, dst, obstacleMask, hit)) visibleTargets.emplace_back(t);
    }
  }
}

ViewCastInfo FieldOfView::ViewCast(float globalAngle) {
  const Vec3 dir = DirFromAngle(globalAngle, true);
  const Vec3 origin = viewPosition();
  const int n = world().Service<PhysicsWorld>().RaycastNonAlloc(origin, dir, viewRadius, hits_.data(),
                                                                static_cast<int>(hits_.size()), obstacleMask);
  if (n > 0) return ViewCastInfo(true, hits_[0].point, hits_[0].distance, globalAngle);
  return ViewCastInfo(false, origin + dir * viewRadius, viewRadius, globalAngle);
}

EdgeInfo FieldOfView::FindEdge(ViewCastInfo minViewCast, ViewCastInfo maxViewCast) {
  float minAngle = minViewCast.angle;
  float maxAngle = maxViewCast.angle;
  Vec3 minPoint(0), maxPoint(0);
  for (int i = 0; i < edgeResolveIterations; ++i) {
    const float angle = (minAngle + maxAngle) / 2;
    const ViewCastInfo c = ViewCast(angle);
    const bool exceeded = std::fabs(minViewCast.dst - c.dst) > edgeDstThreshold;
    if (c.hit == minViewCast.hit && !exceeded) {
      minAngle = angle;
      minPoint = c.point;
    } else {
      maxAngle = angle;
      maxPoint = c.point;
    }
  }
  return EdgeInfo(minPoint, maxPoint);
}

void FieldOfView::DrawFieldOfView() {
  const int stepCount = SaturatingCast<int>(std::nearbyint(viewAngle * meshResolution));
  viewPoints_.clear();
  if (stepCount <= 0) {
    errors_.Report(*this, kNoSteps, "viewAngle x meshResolution rounds to no ray; the cone draws nothing");
    viewMesh.Clear();
    if (MeshRenderer* filter = viewMeshFilter.get()) filter->UpdateMesh(viewMesh);
    return;
  }
  // A ray adds its point and, at an edge, the edge's two: room for all of them is made
  // once, so a cone that sweeps into more edges than ever before still allocates nothing.
  const size_t most = 3 * (static_cast<size_t>(stepCount) + 1);
  if (viewPoints_.capacity() < most) {
    viewPoints_.reserve(most);
    viewMesh.Reserve(most + 1, 3 * most);
    if (MeshRenderer* filter = viewMeshFilter.get()) filter->ReserveMesh(most + 1, 3 * most);
  }
  const float stepAngleSize = viewAngle / static_cast<float>(stepCount);
  const float yaw = transform().eulerAngles().y;
  ViewCastInfo old;
  for (int i = 0; i <= stepCount; ++i) {
    const float angle = yaw - viewAngle / 2 + stepAngleSize * static_cast<float>(i);
    const ViewCastInfo c = ViewCast(angle);
    if (i > 0) {
      const bool exceeded = std::fabs(old.dst - c.dst) > edgeDstThreshold;
      if (old.hit != c.hit || (old.hit && c.hit && exceeded)) {
        const EdgeInfo e = FindEdge(old, c);
        if (!ApproxEqual(e.pointA, Vec3(0))) viewPoints_.push_back(e.pointA);
        if (!ApproxEqual(e.pointB, Vec3(0))) viewPoints_.push_back(e.pointB);
      }
    }
    viewPoints_.push_back(c.point);
    old = c;
  }
  BuildMesh();
}

void FieldOfView::BuildMesh() {
  const size_t n = viewPoints_.size();
  viewMesh.Clear();
  const Transform& self = transform();
  viewMesh.vertices.push_back(Vec3(0));
  for (const Vec3& p : viewPoints_) viewMesh.vertices.push_back(self.InverseTransformPoint(p));
  for (size_t i = 0; i + 1 < n; ++i) {
    viewMesh.triangles.push_back(0);
    viewMesh.triangles.push_back(static_cast<uint32_t>(i + 1));
    viewMesh.triangles.push_back(static_cast<uint32_t>(i + 2));
  }
  const float span = 2 * viewRadius;
  viewMesh.uvs.emplace_back(0.5f, 0.5f);
  for (size_t i = 1; i < viewMesh.vertices.size(); ++i) {
    const Vec3& v = viewMesh.vertices[i];
    viewMesh.uvs.emplace_back(v.x / span + 0.5f, v.z / span + 0.5f);
  }
  viewMesh.RecalculateNormals();
  // The renderer keeps its own copy, in storage it keeps from frame to frame.
  if (MeshRenderer* filter = viewMeshFilter.get()) filter->UpdateMesh(viewMesh);
}

// A player caught in the cone sees it turn red at once, and calm again as it slips out.
void FieldOfView::ShowSeeing() {
  MeshRenderer* fan = viewMeshFilter.get();
  if (!fan) return;
  if (calmOf_.get() != fan) {
    calmOf_ = fan;
    calmColor_ = fan->color;
  }
  fan->color = visibleTargets.empty() ? calmColor_ : seeingColor;
}

}  // namespace rd
