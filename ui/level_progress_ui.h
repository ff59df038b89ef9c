#pragma once
// The level progress bar of the HUD: a slider that gains one unit per cleared sector and moves
// target by target within the current sector, one marker between each two sectors (lit when
// the sector before it is cleared) and two badges, the current and the next level, the next
// one lit when the level is completed.
//
// Setup runs each time play starts on a freshly loaded level; its subscriptions go to that
// level's objects and end with them. Deaths in sectors that are not current do not move the
// slider.

#include <vector>

#include "levels/save_data.h"
#include "platform/core/component.h"
#include "platform/events/event.h"
#include "platform/ui/rect_transform.h"
#include "platform/ui/slider.h"
#include "platform/ui/text.h"
#include "ui/level_index_ui.h"
#include "ui/level_step_ui.h"

namespace rd {

class LevelProvider;
class LevelSector;
class LevelSectorsProvider;

class LevelProgressUI : public Behaviour {
 public:
  Ref<SaveData> _saveData;
  Ref<LevelStepUI> _stepTemplate;
  Ref<RectTransform> _stepsParent;
  Ref<LevelIndexUI> _currentLevel;
  Ref<LevelIndexUI> _nextLevel;
  Ref<Text> _currentLevelText;
  Ref<Text> _nextLevelText;
  Ref<Slider> _progressSlider;
  Ref<LevelSectorsProvider> _levelSectorsProvider;
  // The markers not yet lit, left to right.
  std::vector<Ref<LevelStepUI>> _levelSteps;

  template <class F>
  static void Describe(F& f) {
    f.Field("_saveData", &LevelProgressUI::_saveData);
    f.Field("_stepTemplate", &LevelProgressUI::_stepTemplate);
    f.Field("_stepsParent", &LevelProgressUI::_stepsParent);
    f.Field("_currentLevel", &LevelProgressUI::_currentLevel);
    f.Field("_nextLevel", &LevelProgressUI::_nextLevel);
    f.Field("_currentLevelText", &LevelProgressUI::_currentLevelText);
    f.Field("_nextLevelText", &LevelProgressUI::_nextLevelText);
    f.Field("_progressSlider", &LevelProgressUI::_progressSlider);
  }

  // After the level's sectors are set up. Expects the saved step below the sector count: the
  // game stores only the cleared sectors of a level not yet complete.
  void Setup(LevelProvider& levelProvider);

 private:
  void BuildSteps(int sectors, int completed);
  // Lights the leftmost marker not yet lit; none is left after the last sector.
  void LightNextStep();
  void SectorEnemyDied();
  void OnSectorCompleted(LevelSector& currentSector);
  void OnLevelCompleted();

  Connection _onSectorComplete;
  Connection _onLevelComplete;
  // One per sector that has been current, since a sector stays subscribed once it was.
  std::vector<Connection> _onSectorEnemyDied;
};

}  // namespace rd
