#pragma once
// The sector transition: carries the player from a cleared sector's exit to the next sector's
// start point as one awaitable sequence. The player turns to the exit and dashes to it, the
// screen fades to black, the player is put at the start point unseen, and the screen fades
// back in. Begin, fade-in and end events let others switch themselves off and on around it.
//
// Clocks: the pause before the turn is real time; the turn and both fades use the tween
// library's default ease on scaled game time, so a running slow motion stretches them.
// One transition at a time: the play state starts one per completed sector and awaits it. A
// transition lives no longer than the attempt it carries: EndTransition (the play state calls
// it when the attempt ends) clears the screen and the camera's immediate turning at once, and
// a transition that fails on its way does the same. A new transition supersedes a running one.

#include "platform/core/component.h"
#include "platform/core/describe.h"
#include "platform/events/event.h"
#include "platform/tasks/task.h"
#include "platform/tween/tween.h"
#include "platform/ui/raw_image.h"

namespace rd {

class CameraSelector;
class DashPlayerProvider;
class SectorExit;
class SectorStartPoint;

class PlayerTransporter : public Behaviour {
 public:
  Event<> OnTransitionBegin;
  // The screen has just become fully black; the player has not been moved yet.
  Event<> OnTransitionFadeIn;
  // One frame after the screen has cleared; the last step.
  Event<> OnTransitionEnd;
  Ref<RawImage> _fadeImage;  // covers the screen; transparent black between transitions
  float _startDelay = 0.2f;          // real seconds before the turn
  float _lookAtExitDuration = 1;     // seconds of game time
  float _fadeDuration = 0.5f;        // seconds of game time, each way

  template <class F>
  static void Describe(F& f) {
    f.Field("_fadeImage", &PlayerTransporter::_fadeImage);
    f.Field(Within("_startDelay", 0, 60), &PlayerTransporter::_startDelay);
    f.Field(Within("_lookAtExitDuration", 0, 60), &PlayerTransporter::_lookAtExitDuration);
    f.Field(Within("_fadeDuration", 0, 60), &PlayerTransporter::_fadeDuration);
  }

  // Completes after the end event. A reference that is empty (or whose object goes away
  // during the sequence) fails the task at the step that needs it; later events are not
  // raised.
  Task<void> StartTransition(Ref<DashPlayerProvider> target, Ref<CameraSelector> cameraSelector,
                             Ref<SectorExit> sectorExitPosition,
                             Ref<SectorStartPoint> sectorStartPosition);

  // Ends the running transition where it is: its turn and fades stop, the screen is clear
  // and the camera no longer turns immediately; no later event is raised and its task
  // completes at its next wait. The dash to the exit is the player's: it ends by itself.
  // Nothing happens when no transition runs.
  void EndTransition();
  bool transitionRunning() const { return running_; }

 private:
  // Whether the sequence numbered `run` is still the running one.
  bool Current(uint64_t run) const { return running_ && runs_ == run; }
  // Starts the fade image towards black of `alpha` as the step being waited on.
  Tween FadeStep(float alpha);

  uint64_t runs_ = 0;     // numbers the transitions, so an ended one knows it at its next wait
  bool running_ = false;
  Tween step_;            // the turn or the fade being waited on
  Ref<CameraSelector> camera_;
  bool turnsImmediately_ = false;  // the camera was told to turn immediately and not yet back
};

}  // namespace rd
