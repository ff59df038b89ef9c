#pragma once
// The play hint of a level played with the sling. The main scene's hint speaks of taps; while
// a sling player is in its level the texts named `_hintName` read `_text` instead, and they
// get their own words back when the sling player goes. A scene without such a text is a
// fault of the data: logged once, and the hint stays as it is. It is logged from the first
// frame on, not before: a level started on its own meets the main scene's texts only in the
// copy of itself that the main scene loads, and the first copy goes unplayed.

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
  void OnFirstFrame() override;
  void OnDeactivate() override;

 private:
  struct Replaced {
    Ref<Text> text;
    std::string words;
  };
  void ReportMissingText();

  std::vector<Replaced> replaced_;
  bool started_ = false;
  SceneDataErrors errors_;
};

}  // namespace rd
