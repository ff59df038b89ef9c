#include "levels/player_transporter.h"

#include "feel/camera_selector.h"
#include "levels/required_reference.h"
#include "levels/sector_exit.h"
#include "levels/sector_start_point.h"
#include "platform/core/transform.h"
#include "platform/core/world.h"
#include "platform/tasks/waits.h"
#include "platform/tween/tween_system.h"
#include "player/dash_player_provider.h"

namespace rd {

namespace {

constexpr const char* kOwner = "PlayerTransporter";

// Fades the image's colour to `end` on the default ease; the tween dies with the image.
Tween Fade(World& world, RawImage& image, Color end, float duration) {
  RawImage* img = &image;
  return Tweens(world)
      .To<Color>([img] { return img->color; }, [img](Color c) { img->color = c; }, end, duration)
      .SetTarget(static_cast<const Object*>(img));
}

}  // namespace

Tween PlayerTransporter::FadeStep(float alpha) {
  step_ = Fade(world(), RequireReference(_fadeImage, *this, "_fadeImage"), Color::Black(alpha), _fadeDuration);
  return step_;
}

Task<void> PlayerTransporter::StartTransition(Ref<DashPlayerProvider> target,
                                              Ref<CameraSelector> cameraSelector,
                                              Ref<SectorExit> sectorExitPosition,
                                              Ref<SectorStartPoint> sectorStartPosition) {
  // The sequence outlives frames; every step reads its references afresh, so one that went
  // away in between fails that step instead of being touched.
  const Ref<PlayerTransporter> self(this);
  World& w = world();
  {
    Tween superseded = std::move(step_);
    superseded.Kill(false);
  }
  const uint64_t run = ++runs_;
  running_ = true;
  camera_ = cameraSelector;
  // After each wait: the transition may have been ended meanwhile (its attempt is over).
  const auto ended = [&self, run] { return !self || !self->Current(run); };

  try {
    OnTransitionBegin.Raise();
    RequireReference(target, kOwner, "target").DisableLines();
    co_await Delay(SecondsToMs(_startDelay));
    if (ended()) co_return;

    {
      Transform& player = RequireReference(target, kOwner, "target").transform();
      const Vec3 exit = RequireReference(sectorExitPosition, kOwner, "sectorExitPosition")
                            .transform()
                            .position();
      step_ = Tweens(w).LookAt(player, exit, RequireReference(self, kOwner, "self")._lookAtExitDuration);
      Tween turn = step_;
      co_await turn;
    }
    if (ended()) co_return;
    {
      Tween dash = RequireReference(target, kOwner, "target")
                       .DashToPosition(RequireReference(sectorExitPosition, kOwner, "sectorExitPosition")
                                           .transform());
      const bool reached = co_await dash;
      if (ended()) co_return;
      // Stopped on its way (the player died): nobody is left to carry.
      if (!reached) {
        EndTransition();
        co_return;
      }
    }
    RequireReference(cameraSelector, kOwner, "cameraSelector").RotateToPlayerViewImmediately(true);
    turnsImmediately_ = true;
    {
      Tween toBlack = RequireReference(self, kOwner, "self").FadeStep(1);
      co_await toBlack;
    }
    if (ended()) co_return;
    OnTransitionFadeIn.Raise();
    if (ended()) co_return;  // a listener may end it

    DashPlayerProvider& player = RequireReference(target, kOwner, "target");
    player.transform().SetPosition(
        RequireReference(sectorStartPosition, kOwner, "sectorStartPosition").transform().position());
    player.EnableRotationToTarget();
    {
      Tween toClear = RequireReference(self, kOwner, "self").FadeStep(0);
      co_await toClear;
    }
    if (ended()) co_return;
    RequireReference(target, kOwner, "target").EnableLines();
    co_await NextFrame();
    if (ended()) co_return;
    RequireReference(cameraSelector, kOwner, "cameraSelector").RotateToPlayerViewImmediately(false);
    turnsImmediately_ = false;
    running_ = false;
    step_ = Tween();
    camera_ = nullptr;
    OnTransitionEnd.Raise();
  } catch (...) {
    // A failed step leaves neither a dark screen nor a turning camera behind.
    if (self && self->Current(run)) self->EndTransition();
    throw;
  }
}

void PlayerTransporter::EndTransition() {
  if (!running_) return;
  running_ = false;
  ++runs_;
  Tween step = std::move(step_);
  step.Kill(false);
  if (RawImage* image = _fadeImage.get()) {
    Tweens(world()).KillAll(static_cast<const Object*>(image));
    image->color = Color::Black(0);
  }
  const Ref<CameraSelector> camera = std::move(camera_);
  camera_ = nullptr;
  if (turnsImmediately_) {
    turnsImmediately_ = false;
    if (CameraSelector* c = camera.get()) c->RotateToPlayerViewImmediately(false);
  }
}

}  // namespace rd
