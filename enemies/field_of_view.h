#pragma once
// A vision cone. Once a frame it searches the bodies on `targetMask` within `viewRadius`
// and `viewAngle` in front of it that no obstacle hides (`visibleTargets`), and after all
// updates it rebuilds a flat fan mesh of the cone cut off by obstacles, finding the edges
// of obstacles between neighbouring rays by bisection.
//
// Headings: a world heading of a degrees is the horizontal direction (sin a, 0, cos a);
// 0 is world forward (+z), 90 world right (+x).
//
// Costs: the search is one sphere overlap and one ray per candidate; the mesh is
// stepCount + 1 rays plus edgeResolveIterations rays per edge. The ray hits, the view
// points and the target list reuse their storage from frame to frame.

#include <array>
#include <string>
#include <vector>

#include "enemies/scene_data_error.h"
#include "platform/core/component.h"
#include "platform/core/describe.h"
#include "platform/core/layers.h"
#include "platform/core/math.h"
#include "platform/physics/physics_world.h"
#include "platform/render/mesh.h"

namespace rd {

class Collider;
class MeshRenderer;
class Rigidbody;
class Transform;

struct ViewCastInfo {
  bool hit = false;
  Vec3 point{0};
  float dst = 0;
  float angle = 0;
  ViewCastInfo() = default;
  ViewCastInfo(bool hit_, Vec3 point_, float dst_, float angle_) : hit(hit_), point(point_), dst(dst_), angle(angle_) {}
};

struct EdgeInfo {
  Vec3 pointA{0};
  Vec3 pointB{0};
  EdgeInfo() = default;
  EdgeInfo(Vec3 a, Vec3 b) : pointA(a), pointB(b) {}
};

class FieldOfView : public Behaviour {
 public:
  float viewRadius = 0;
  float viewAngle = 0;  // degrees, the full opening
  LayerMask targetMask = 0;
  LayerMask obstacleMask = 0;
  std::vector<Ref<Rigidbody>> visibleTargets;
  float meshResolution = 0;  // rays per degree
  int edgeResolveIterations = 0;
  float edgeDstThreshold = 0;
  Ref<MeshRenderer> viewMeshFilter;
  // The fan in the cone object's local space, handed to viewMeshFilter after each rebuild.
  Mesh viewMesh;
  static constexpr const char* kViewMeshName = "View Mesh";
  // The fan's colour while it sees a target; its scene colour is the one of a calm cone.
  Color seeingColor{1, 0.08f, 0.05f, 0.5f};

  template <class F>
  static void Describe(F& f) {
    f.Field(Within("viewRadius", 0, 1000), &FieldOfView::viewRadius);
    f.Field(Within("viewAngle", 0, 360), &FieldOfView::viewAngle);
    f.Field("targetMask", &FieldOfView::targetMask);
    f.Field("obstacleMask", &FieldOfView::obstacleMask);
    f.Field(Within("meshResolution", 0, 10), &FieldOfView::meshResolution);
    f.Field(Within("edgeResolveIterations", 0, 32), &FieldOfView::edgeResolveIterations);
    f.Field(Within("edgeDstThreshold", 0, 1000), &FieldOfView::edgeDstThreshold);
    f.Field("viewMeshFilter", &FieldOfView::viewMeshFilter);
    f.Field("seeingColor", &FieldOfView::seeingColor);
  }

  Vec3 viewPosition() const;
  const std::vector<Vec3>& viewPoints() const { return viewPoints_; }

  void FindVisibleTargets();
  void DrawFieldOfView();
  ViewCastInfo ViewCast(float globalAngle);
  EdgeInfo FindEdge(ViewCastInfo minViewCast, ViewCastInfo maxViewCast);
  Vec3 DirFromAngle(float angleInDegrees, bool angleIsGlobal) const;
  Task<void> FindTargetsWithDelay();

  void OnFirstFrame() override;
  void OnActivate() override;
  void OnLateFrame() override;

 private:
  void BuildMesh();
  void ShowSeeing();

  Transform* _selfTransform = nullptr;
  std::vector<Vec3> viewPoints_;
  std::array<RaycastHit, 1> hits_{};
  std::vector<Collider*> candidates_;
  bool searching_ = false;
  SceneDataErrors errors_;
  Ref<MeshRenderer> calmOf_;
  Color calmColor_{0};
};

}  // namespace rd
