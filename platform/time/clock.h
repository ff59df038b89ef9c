#pragma once
// The engine's clocks. Real time is never scaled; game time is the sum of scaled frame
// steps; physics steps run on their own fixed-step clock that trails game time. Nothing
// here reads the wall clock: the front end or a test feeds real steps in.
//
// Every clock counts whole ticks. A tick divides the frames of every usual frame rate (24 to
// 240 per second) and the physics step, so equal intervals sum to equal tick counts: sixty
// frames at 60 per second are exactly one second, wherever they start. Sums of seconds in
// floating point drift by a rounding per frame, and a tap exactly one cooldown after a dash
// then falls a hair short of it. Compare stamps through TicksSince and Ticks.

#include <cmath>
#include <cstdint>

namespace rd {

struct Clock {
  // 2^7 * 3^2 * 5^3 * 7^2 ticks a second: whole frames at 24, 25, 30, 48, 50, 60, 72, 75, 90,
  // 100, 120, 144, 150, 180, 200 and 240 per second, and whole milliseconds.
  static constexpr int64_t kTicksPerSecond = 7'056'000;
  // A stalled frame advances at most this much real time, so one long hitch does not
  // turn into hundreds of physics steps.
  static constexpr double kMaxRealStep = 1.0 / 3.0;
  static constexpr float kDefaultPhysicsStep = 0.02f;

  // Read-only outside the clock and the frame loop: each mirrors a tick count below.
  double realTime = 0;      // seconds since start, unscaled
  double gameTime = 0;      // seconds, scaled; advanced once per frame
  double physicsTime = 0;   // game time reached by the physics steps
  float timeScale = 1;      // game speed; slow motion lowers it
  float physicsStep = kDefaultPhysicsStep;  // seconds of game time per physics step
  float realStep = 0;       // unscaled length of the current frame
  float frameStep = 0;      // scaled length of the current frame
  uint64_t frame = 0;       // number of the current frame, from 1
  bool inPhysicsStep = false;

  // The nearest whole number of ticks. A setting read as a float (0.2 held as 0.2000000030)
  // still lands on the tick its decimal value names.
  static int64_t Ticks(double seconds) { return std::llround(seconds * static_cast<double>(kTicksPerSecond)); }
  static double Seconds(int64_t ticks) { return static_cast<double>(ticks) / static_cast<double>(kTicksPerSecond); }

  // Game time as the running code sees it: physics-step time inside a physics step,
  // frame time everywhere else. Keep stamps of it in double: a float loses whole frames'
  // worth of ticks after a few minutes.
  double Time() const { return Seconds(NowTicks()); }
  int64_t NowTicks() const { return inPhysicsStep ? physicsTicks_ : gameTicks_; }
  // Ticks of game time since `stamp`, a value Time() returned: compare with Ticks(interval),
  // so an interval of whole frames or steps is reached exactly on its frame or step.
  int64_t TicksSince(double stamp) const { return NowTicks() - Ticks(stamp); }
  // Scaled step of the running phase: the physics step inside one, the frame step otherwise.
  float DeltaTime() const { return inPhysicsStep ? physicsStep : frameStep; }
  double RealTime() const { return realTime; }

  // Starts a frame of `real` seconds (capped). Returns the capped step.
  double BeginFrame(double real) {
    if (!(real > 0)) real = 0;
    if (real > kMaxRealStep) real = kMaxRealStep;
    ++frame;
    const int64_t realTicks = Ticks(real);
    const int64_t scaledTicks = timeScale > 0 ? Ticks(Seconds(realTicks) * timeScale) : 0;
    realStep = static_cast<float>(Seconds(realTicks));
    frameStep = static_cast<float>(Seconds(scaledTicks));
    realTicks_ += realTicks;
    gameTicks_ += scaledTicks;
    realTime = Seconds(realTicks_);
    gameTime = Seconds(gameTicks_);
    return real;
  }

  // True while the physics clock lags game time by at least one step.
  bool PhysicsStepDue() const {
    const int64_t step = PhysicsStepTicks();
    return step > 0 && physicsTicks_ + step <= gameTicks_;
  }
  // Runs the physics clock one step on, or up to game time when the steps cannot keep up.
  void AdvancePhysics() {
    physicsTicks_ += PhysicsStepTicks();
    physicsTime = Seconds(physicsTicks_);
  }
  void CatchUpPhysics() {
    physicsTicks_ = gameTicks_;
    physicsTime = gameTime;
  }

 private:
  int64_t PhysicsStepTicks() const { return physicsStep > 0 ? Ticks(physicsStep) : 0; }

  int64_t realTicks_ = 0;
  int64_t gameTicks_ = 0;
  int64_t physicsTicks_ = 0;
};

}  // namespace rd
