#pragma once
// A dotted line between two world points that its owner writes every frame: `_dotsCount`
// dots split it into equal steps and an end dot sits on EndPos. The dots are made once,
// before the line's first frame, as children of the line object, and only moved after.
// Its owner may tint every dot (SetTint) and step them aside (SetDotsShown) to say what a
// release would do; both take effect at the line's next frame, also before the dots exist.

#include <vector>

#include "platform/core/component.h"
#include "platform/core/describe.h"
#include "platform/core/math.h"

namespace rd {

class SceneObject;

class DashLine : public Behaviour {
 public:
  Vec3 StartPos{0};
  Vec3 EndPos{0};
  Ref<SceneObject> _lineDot;     // template of one dot
  Ref<SceneObject> _endPointDot; // template of the end dot, then its copy
  int _dotsCount = 7;
  std::vector<Ref<SceneObject>> _lineDots;

  template <class F>
  static void Describe(F& f) {
    f.Field("_lineDot", &DashLine::_lineDot);
    f.Field("_endPointDot", &DashLine::_endPointDot);
    f.Field(Within("_dotsCount", 0, 1000), &DashLine::_dotsCount);
  }

  void OnFirstFrame() override;
  void OnFrame() override;

  void SetTint(const Color& tint) { tint_ = tint; }
  void SetDotsShown(bool shown) { shown_ = shown; }
  const Color& tint() const { return tint_; }
  bool dotsShown() const { return shown_; }

 private:
  void Apply();

  Color tint_ = Color::White();
  bool shown_ = true;
  Color appliedTint_ = Color::White();
  bool appliedShown_ = true;
  bool tinted_ = false;
};

}  // namespace rd
