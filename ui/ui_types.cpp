#include "ui/ui_types.h"

#include "platform/core/registry.h"
#include "ui/level_index_ui.h"
#include "ui/level_progress_ui.h"
#include "ui/level_step_ui.h"

namespace rd {

void RegisterGameUiTypes(TypeRegistry& r) {
  r.Register<LevelProgressUI>("LevelProgressUI");
  r.Register<LevelStepUI>("LevelStepUI");
  r.Register<LevelIndexUI>("LevelIndexUI");
}

}  // namespace rd
