// The engine's ray casts against boxes, spheres and capsules, compared ray by ray with
// Bullet's own rayTest and with an independent answer (sphere tracing on the exact distance
// to the shape). Where the engine and Bullet disagree, the independent answer names the side
// that is wrong: the engine must never be. Bullet's convex cast is off now and then (grazes of
// corners and edges, long thin boxes: hits reported centimetres outside the shape); the test
// counts those and prints the worst, and checks that Bullet and the independent answer agree
// on nearly every ray, so that the independent answer is itself trusted.

#include <gtest/gtest.h>

#include <cmath>
#include <random>
#include <sstream>
#include <string>

#include "platform/core/scene_object.h"
#include "platform/physics/detail/impl.h"
#include "physics_fixture.h"

namespace rd::testing_physics {
namespace {

using physics_detail::ShapeDims;
using physics_detail::ShapeKind;

constexpr float kAgree = 1e-3f;       // metres: what "the same hit" means

struct Answer {
  bool hit = false;
  bool unsure = false;  // a graze too close to call, or a start on the surface
  float t = 0;
  Vec3 normal{0};
};

// Sphere tracing in the shape frame: steps of the exact distance to the shape never pass its
// surface, so the first point within a hair of it is the entry.
Answer Traced(const ShapeDims& s, const Vec3& o, const Vec3& d, float maxT) {
  auto distance = [&](const Vec3& p) { return glm::length(p - physics_detail::ClosestPointLocal(s, p)); };
  Answer a;
  if (distance(o) < 1e-4f) {
    a.unsure = distance(o) > 0;  // inside: no hit; on the surface: either
    return a;
  }
  float t = 0, nearest = distance(o);
  for (int i = 0; i < 20000 && t <= maxT; ++i) {
    const float r = distance(o + t * d);
    nearest = std::min(nearest, r);
    if (r < 2e-5f) {
      // Within a hair of the surface: find a point inside just ahead (none for a graze),
      // then bisect between outside and inside to the float-exact entry.
      float in = -1;
      for (float step = 1e-5f; step < 2e-2f && in < 0; step *= 2)
        if (distance(o + (t + step) * d) == 0) in = t + step;
      if (in < 0) {
        a.unsure = true;
        return a;
      }
      float out = t;
      for (int k = 0; k < 40; ++k) {
        const float mid = 0.5f * (out + in);
        (distance(o + mid * d) == 0 ? in : out) = mid;
      }
      t = out;
      a.hit = t <= maxT;
      a.t = t;
      // The outward normal from a point just before the surface; none near an edge, where
      // nearby points disagree.
      const Vec3 p1 = o + (t - 1e-4f) * d, p2 = o + (t - 1e-3f) * d;
      const Vec3 n1 = glm::normalize(p1 - physics_detail::ClosestPointLocal(s, p1));
      const Vec3 n2 = glm::normalize(p2 - physics_detail::ClosestPointLocal(s, p2));
      if (glm::dot(n1, n2) > 0.999f) {
        // Refined: for a point q off a convex shape, q minus its closest point is the exact
        // normal there; q is taken a few millimetres out along the estimate, twice.
        const Vec3 hitAt = o + t * d;
        a.normal = n1;
        for (int k = 0; k < 2; ++k) {
          const Vec3 q = hitAt + 5e-3f * a.normal;
          a.normal = glm::normalize(q - physics_detail::ClosestPointLocal(s, q));
        }
      }
      a.unsure = std::abs(t - maxT) < 1e-3f || in - out > 1e-3f;
      return a;
    }
    t += r;
  }
  a.unsure = nearest < 1e-3f || std::abs(t - maxT) < 1e-3f;  // a graze, or ends at the surface
  return a;
}

struct Verdict {
  int rays = 0, hits = 0, inside = 0, bulletOff = 0, bulletFar = 0;
  float bulletWorst = 0;
  std::string worstCase;
};

std::string Describe(const char* who, const Answer& mine, const Answer& truth, const Vec3& o, const Vec3& d, float len) {
  std::ostringstream s;
  s << who << " is wrong: ray from (" << o.x << ", " << o.y << ", " << o.z << ") along (" << d.x << ", " << d.y
    << ", " << d.z << ") for " << len << ": says " << (mine.hit ? "hit at " + std::to_string(mine.t) : "miss")
    << ", the shape gives " << (truth.hit ? "hit at " + std::to_string(truth.t) : "miss");
  if (mine.hit && truth.hit)
    s << "; normals (" << mine.normal.x << ", " << mine.normal.y << ", " << mine.normal.z << ") and (" << truth.normal.x
      << ", " << truth.normal.y << ", " << truth.normal.z << ") in the shape frame";
  return s.str();
}

bool Same(const Answer& x, const Answer& y, bool normals) {
  if (x.hit != y.hit) return false;
  if (!x.hit) return true;
  if (std::abs(x.t - y.t) > kAgree) return false;
  return !normals || glm::length(y.normal) == 0 || glm::length(x.normal - y.normal) < 2e-3f;
}

class ExactRayTest : public PhysicsTest {
 protected:
  std::mt19937 rng{20261223};
  float Uniform(float a, float b) { return std::uniform_real_distribution<float>(a, b)(rng); }
  Vec3 InBox(float h) { return {Uniform(-h, h), Uniform(-h, h), Uniform(-h, h)}; }

  // Half the shape's measure along each of its axes.
  static Vec3 Reach(const ShapeDims& d) {
    if (d.kind == ShapeKind::Box) return d.halfExtents;
    Vec3 r(d.radius);
    if (d.kind == ShapeKind::Capsule) r[d.axis] += d.halfHeight;
    return r;
  }

  Collider* Make(ShapeKind kind, SceneObject* o) {
    switch (kind) {
      case ShapeKind::Box:
        return AddBox(o, {Uniform(0.1f, 3), Uniform(0.1f, 3), Uniform(0.1f, 3)});
      case ShapeKind::Sphere:
        return AddSphere(o, Uniform(0.1f, 2));
      case ShapeKind::Capsule: {
        auto* c = o->AddComponent<CapsuleCollider>();
        c->set_radius(Uniform(0.1f, 1));
        c->set_height(Uniform(0.2f, 4));
        c->set_direction(static_cast<CapsuleDirection>(std::uniform_int_distribution<int>(0, 2)(rng)));
        return c;
      }
    }
    return nullptr;
  }

  Verdict Run(ShapeKind kind) {
    Verdict v;
    for (int shape = 0; shape < 40; ++shape) {
      SceneObject* o = Object("shape", InBox(2));
      o->transform().SetLocalRotation(glm::normalize(Quat(Uniform(-1, 1), Uniform(-1, 1), Uniform(-1, 1), Uniform(-1, 1))));
      Collider* c = Make(kind, o);
      Frames(1);
      const ShapeDims dims = c->Dims(Vec3(1));
      const physics_detail::Pose pose = physics_detail::ShapeFrame(*c);
      for (int ray = 0; ray < 150; ++ray) {
        // Rays from around the shape (some from inside it) towards points near it.
        const Vec3 from = pose.position + InBox(6);
        const Vec3 aim = pose.Apply(InBox(1.2f) * Reach(dims));
        if (glm::length(aim - from) < 1e-3f) continue;
        const Vec3 dir = glm::normalize(aim - from);
        const float length = Uniform(0.5f, 12);
        ++v.rays;

        const Answer truth = Traced(dims, pose.ApplyInverse(from), glm::inverse(pose.rotation) * dir, length);
        if (truth.unsure) continue;
        Answer engine;
        RaycastHit hit;
        if (physics.Raycast(from, dir, length, kAllLayers, hit)) {
          engine = {true, false, hit.distance, glm::inverse(pose.rotation) * hit.normal};
          EXPECT_EQ(hit.collider.get(), c);
        }
        Answer bullet;
        const btVector3 a = physics_detail::ToBt(from), b = physics_detail::ToBt(from + dir * length);
        btCollisionWorld::ClosestRayResultCallback cb(a, b);
        physics.impl().dynamics.rayTest(a, b, cb);
        if (cb.hasHit())
          bullet = {true, false, cb.m_closestHitFraction * length,
                    glm::inverse(pose.rotation) * glm::normalize(physics_detail::ToVec(cb.m_hitNormalWorld))};

        v.hits += truth.hit;
        if (!Same(engine, truth, true)) ADD_FAILURE() << Describe("the engine", engine, truth, from, dir, length);
        // From inside a shape the engine's rule is no hit; Bullet's cast may report the far side.
        const Vec3 local = pose.ApplyInverse(from);
        if (physics_detail::ClosestPointLocal(dims, local) == local) {
          ++v.inside;
          continue;
        }
        if (Same(bullet, truth, false)) continue;
        // Bullet's miss or stray hit: how far from the true surface its answer lies.
        const float off = bullet.hit && truth.hit   ? std::abs(bullet.t - truth.t)
                          : bullet.hit              ? glm::length(pose.ApplyInverse(from + dir * bullet.t) -
                                                                  physics_detail::ClosestPointLocal(dims, pose.ApplyInverse(from + dir * bullet.t)))
                                                    : 0;
        ++v.bulletOff;
        v.bulletFar += off > 0.01f || bullet.hit != truth.hit;
        if (off > v.bulletWorst) {
          v.bulletWorst = off;
          v.worstCase = Describe("Bullet", bullet, truth, from, dir, length);
        }
      }
      world.Destroy(o);
      Frames(1);
    }
    return v;
  }
};

TEST_F(ExactRayTest, BoxSphereAndCapsuleRaysAgreeWithTheShapeAndWithBullet) {
  for (ShapeKind kind : {ShapeKind::Box, ShapeKind::Sphere, ShapeKind::Capsule}) {
    const char* name = kind == ShapeKind::Box ? "box" : kind == ShapeKind::Sphere ? "sphere" : "capsule";
    SCOPED_TRACE(name);
    const Verdict v = Run(kind);
    EXPECT_GT(v.hits, v.rays / 3) << "the rays must mostly meet the shape to test anything";
    EXPECT_LT(v.bulletFar, (v.rays - v.inside) / 20) << "Bullet and the traced answer disagree too often: is the tracing right?";
    std::printf("[ exact rays ] %s: %d rays, %d hits, %d from inside; Bullet off by over 1 mm on %d, over 1 cm or hit against miss on %d, worst by %.4f m\n  %s\n", name,
                v.rays, v.hits, v.inside, v.bulletOff, v.bulletFar, static_cast<double>(v.bulletWorst), v.worstCase.c_str());
  }
}

}  // namespace
}  // namespace rd::testing_physics
