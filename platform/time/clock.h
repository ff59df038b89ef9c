#pragma once
// The engine's clocks. Real time is never scaled; game time is the sum of scaled frame
// steps; physics steps run on their own fixed-step clock that trails game time. Nothing
// here reads the wall clock: the front end or a test feeds real steps in.

#include <cstdint>

namespace rd {

struct Clock {
  // A stalled frame advances at most this much real time, so one long hitch does not
  // turn into hundreds of physics steps.
  static constexpr double kMaxRealStep = 1.0 / 3.0;
  static constexpr float kDefaultPhysicsStep = 0.02f;

  double realTime = 0;      // seconds since start, unscaled
  double gameTime = 0;      // seconds, scaled; advanced once per frame
  double physicsTime = 0;   // game time reached by the physics steps
  float timeScale = 1;      // game speed; slow motion lowers it
  float physicsStep = kDefaultPhysicsStep;  // seconds of game time per physics step
  float realStep = 0;       // unscaled length of the current frame
  float frameStep = 0;      // scaled length of the current frame
  uint64_t frame = 0;       // number of the current frame, from 1
  bool inPhysicsStep = false;

  // Game time as the running code sees it: physics-step time inside a physics step,
  // frame time everywhere else.
  float Time() const { return static_cast<float>(inPhysicsStep ? physicsTime : gameTime); }
  // Scaled step of the running phase: the physics step inside one, the frame step otherwise.
  float DeltaTime() const { return inPhysicsStep ? physicsStep : frameStep; }
  float RealTime() const { return static_cast<float>(realTime); }

  // Starts a frame of `real` seconds (capped). Returns the capped step.
  double BeginFrame(double real) {
    if (real < 0) real = 0;
    if (real > kMaxRealStep) real = kMaxRealStep;
    ++frame;
    realStep = static_cast<float>(real);
    frameStep = static_cast<float>(real * timeScale);
    realTime += real;
    gameTime += real * timeScale;
    return real;
  }

  // True while the physics clock lags game time by at least one step.
  bool PhysicsStepDue() const { return physicsStep > 0 && physicsTime + physicsStep <= gameTime + 1e-6; }
};

}  // namespace rd
