#include "ui/level_title_ui.h"

#include "levels/level_provider.h"
#include "levels/level_sectors_provider.h"
#include "levels/required_reference.h"
#include "platform/ui/text.h"

namespace rd {

std::string LevelTitleUI::Fill(const std::string& format, int level, int step, int sectors) {
  std::string out;
  out.reserve(format.size() + 8);
  for (size_t i = 0; i < format.size(); ++i) {
    // The length check keeps the lookahead inside the string. "SECTOR {1} OF {2}" with step 2 and
    // 5 sectors becomes "SECTOR 2 OF 5", while "{3}" is copied unchanged.
    if (format[i] == '{' && i + 2 < format.size() && format[i + 2] == '}' && format[i + 1] >= '0' && format[i + 1] <= '2') {
      const int value = format[i + 1] == '0' ? level : format[i + 1] == '1' ? step : sectors;
      out += std::to_string(value);
      i += 2;
    } else {
      out += format[i];
    }
  }
  return out;
}

void LevelTitleUI::OnActivate() {
  const LevelProvider& level = RequireReference(_levelProvider, *this, "_levelProvider");
  const LevelSectorsProvider* sectors = level.LevelSectorsProvider();
  // Without a level set up (a panel shown before the first level) only the level number is known.
  const int step = sectors ? level.Step() : 1;
  const int count = sectors ? sectors->LevelSectorsCount() : 0;
  RequireReference(_text, *this, "_text").text = Fill(_format, level.Level(), step, count);
}

}  // namespace rd
