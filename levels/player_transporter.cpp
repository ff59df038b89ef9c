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

Task<void> PlayerTransporter::StartTransition(Ref<DashPlayerProvider> target,
                                              Ref<CameraSelector> cameraSelector,
                                              Ref<SectorExit> sectorExitPosition,
                                              Ref<SectorStartPoint> sectorStartPosition) {
  // The sequence outlives frames; every step reads its references afresh, so one that went
  // away in between fails that step instead of being touched.
  const Ref<PlayerTransporter> self(this);
  World& w = world();

  OnTransitionBegin.Raise();
  RequireReference(target, kOwner, "target").DisableLines();
  co_await Delay(SecondsToMs(_startDelay));

  {
    Transform& player = RequireReference(target, kOwner, "target").transform();
    const Vec3 exit = RequireReference(sectorExitPosition, kOwner, "sectorExitPosition")
                          .transform()
                          .position();
    Tween turn = Tweens(w).LookAt(player, exit, RequireReference(self, kOwner, "self")._lookAtExitDuration);
    co_await turn;
  }
  {
    Tween dash = RequireReference(target, kOwner, "target")
                     .DashToPosition(RequireReference(sectorExitPosition, kOwner, "sectorExitPosition")
                                         .transform());
    co_await dash;
  }
  RequireReference(cameraSelector, kOwner, "cameraSelector").RotateToPlayerViewImmediately(true);
  {
    PlayerTransporter& me = RequireReference(self, kOwner, "self");
    Tween toBlack = Fade(w, RequireReference(me._fadeImage, me, "_fadeImage"), Color::Black(1),
                         me._fadeDuration);
    co_await toBlack;
  }
  RequireReference(self, kOwner, "self").OnTransitionFadeIn.Raise();

  DashPlayerProvider& player = RequireReference(target, kOwner, "target");
  player.transform().SetPosition(
      RequireReference(sectorStartPosition, kOwner, "sectorStartPosition").transform().position());
  player.EnableRotationToTarget();
  {
    PlayerTransporter& me = RequireReference(self, kOwner, "self");
    Tween toClear = Fade(w, RequireReference(me._fadeImage, me, "_fadeImage"), Color::Black(0),
                         me._fadeDuration);
    co_await toClear;
  }
  RequireReference(target, kOwner, "target").EnableLines();
  co_await NextFrame();
  RequireReference(cameraSelector, kOwner, "cameraSelector").RotateToPlayerViewImmediately(false);
  RequireReference(self, kOwner, "self").OnTransitionEnd.Raise();
}

}  // namespace rd
