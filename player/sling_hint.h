#pragma once
// The play hint of a level played with the sling. The main scene's hint speaks of taps; while
// a sling player is in its level the texts named `_hintName` read `_text` instead, and they
// get their own words back when the sling player goes. A scene without such a text is a
// fault of the data: logged once, and the hint stays as it is.

#include <string>
#include <vector>

#include "enemies/scene_data_error.h"
#include "platform/core/component.h"
#include "platform/core/describe.h"

namespace rd {

class Text;

class SlingHint : public Behaviour {
 public:
  std::string _text = "Drag to aim, let go to launch";
  std::string _hintName = "Hint";

  template <class F>
  static void Describe(F& f) {
    f.Field("_text", &SlingHint::_text);
    f.Field("_hintName", &SlingHint::_hintName);
  }

  void OnActivate() override;
  void OnDeactivate() override;

 private:
  struct Replaced {
    Ref<Text> text;
    std::string words;
  };
  std::vector<Replaced> replaced_;
  SceneDataErrors errors_;
};

}  // namespace rd
