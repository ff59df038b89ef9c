#pragma once
// A panel's heading that names the level: when the panel opens, `_text` becomes `_format` with
// {0} replaced by the saved level number, {1} by the 1-based sector being played and {2} by
// the level's number of sectors ("LEVEL {0} COMPLETE", "SECTOR {1} OF {2}"). The numbers are
// those of the moment the panel opens: a result panel opens before the level is left.

#include <string>

#include "platform/core/component.h"

namespace rd {

class LevelProvider;
class Text;

class LevelTitleUI : public Behaviour {
 public:
  Ref<LevelProvider> _levelProvider;
  Ref<Text> _text;
  std::string _format;

  template <class F>
  static void Describe(F& f) {
    f.Field("_levelProvider", &LevelTitleUI::_levelProvider);
    f.Field("_text", &LevelTitleUI::_text);
    f.Field("_format", &LevelTitleUI::_format);
  }

  void OnActivate() override;

  // `format` with {0}, {1} and {2} replaced; other braces stay as they are.
  static std::string Fill(const std::string& format, int level, int step, int sectors);
};

}  // namespace rd
