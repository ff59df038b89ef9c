#pragma once
// Panels that pop open: each time the object becomes active its local scale is set to
// (1, 0, 1) and its height grows back to 1 over 0.8 seconds with an out-elastic ease.
// SettingsPopupTwener pops on game time (it waits while the game is stopped);
// UIShowInScale on real time (it pops at full speed in slow motion or a pause). A pop that
// is still running when the panel is shown again is replaced by the new one.

#include "platform/core/component.h"
#include "platform/tween/tween.h"

namespace rd {

class PanelPop : public Behaviour {
 public:
  static constexpr float kDuration = 0.8f;
  void OnActivate() override;

 protected:
  explicit PanelPop(bool unscaled) : unscaled_(unscaled) {}

 private:
  bool unscaled_;
  Tween pop_;
};

class SettingsPopupTwener final : public PanelPop {
 public:
  SettingsPopupTwener() : PanelPop(false) {}
  template <class F>
  static void Describe(F&) {}
};

class UIShowInScale final : public PanelPop {
 public:
  UIShowInScale() : PanelPop(true) {}
  template <class F>
  static void Describe(F&) {}
};

}  // namespace rd
