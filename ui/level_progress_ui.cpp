/*
 * Drives the level bar from sector events. Setup subscribes, restores the saved progress into
 * slider and markers, then sets the badges. After that deaths move the slider by fractions, a
 * completed sector lights a marker and moves the listening on to the next sector, and the level's
 * completion lights the second badge. `_levelSteps` works as a queue: its front is the next marker
 * to light.
 */
#include "ui/level_progress_ui.h"

#include <string>

#include "levels/level_provider.h"
#include "levels/level_sector.h"
#include "levels/level_sectors_provider.h"
#include "levels/required_reference.h"
#include "platform/core/scene_object.h"
#include "platform/core/world.h"

namespace rd {

void LevelProgressUI::Setup(LevelProvider& levelProvider) {
  LevelSectorsProvider* provider = levelProvider.LevelSectorsProvider();
  _levelSectorsProvider = provider;
  LevelSectorsProvider& sectors =
      RequireReference(_levelSectorsProvider, *this, "the level's sectors provider");
  // Drops the connections of the previous Setup, so this list holds only sectors of the level
  // being set up.
  _onSectorEnemyDied.clear();
  _onSectorComplete = sectors.OnSectorComplete.Subscribe(
      [this](LevelSector& /*completed*/, LevelSector& current) { OnSectorCompleted(current); });
  _onLevelComplete = sectors.OnLevelComplete.Subscribe([this] { OnLevelCompleted(); });
  // The first sector is subscribed by hand: OnSectorCompleted only adds a sector that becomes
  // current after another is completed.
  _onSectorEnemyDied.push_back(
      sectors.CurrentSector().OnSectorEnemyDied.Subscribe([this] { SectorEnemyDied(); }));

  const SaveDataWrapper& record = RequireReference(_saveData, *this, "_saveData").saveDataWrapper;
  const int sectorCount = sectors.LevelSectorsCount();
  const int completed = record.LevelCompletedStep;
  Slider& slider = RequireReference(_progressSlider, *this, "_progressSlider");
  slider.SetMaxValue(static_cast<float>(sectorCount));
  slider.SetValue(static_cast<float>(completed));
  // SectorEnemyDied adds fractions of a unit, which a slider limited to whole numbers could not
  // show.
  slider.SetWholeNumbers(false);

  RequireReference(_currentLevelText, *this, "_currentLevelText").text = std::to_string(record.Level);
  RequireReference(_nextLevelText, *this, "_nextLevelText").text = std::to_string(record.Level + 1);
  BuildSteps(sectorCount, completed);
  RequireReference(_currentLevel, *this, "_currentLevel").Activate();
  RequireReference(_nextLevel, *this, "_nextLevel").Deactivate();
}

void LevelProgressUI::BuildSteps(int sectors, int completed) {
  RectTransform& parent = RequireReference(_stepsParent, *this, "_stepsParent");
  for (const auto& child : parent.object().children()) world().Destroy(child.get());
  _levelSteps.clear();
  const LevelStepUI& stepTemplate = RequireReference(_stepTemplate, *this, "_stepTemplate");
  for (int i = 1; i < sectors; ++i) {
    SceneObject* copy = world().Instantiate(stepTemplate.object(), &parent.object());
    auto* step = copy->GetComponent<LevelStepUI>();
    RectTransform& rect = RequireReference(Ref<RectTransform>(step->rectTransform()), *this,
                                           "_rectTransform of the step template");
    // Both anchors share one point at the boundary's share of the parent's width: 4 sectors give 3
    // markers, at 0.25, 0.5 and 0.75.
    const Vec2 at{static_cast<float>(i) / static_cast<float>(sectors), 0.5f};
    rect.anchorMin = at;
    rect.anchorMax = at;
    _levelSteps.emplace_back(step);
  }
  // Replays saved progress through the queue: with 2 of 4 sectors completed, the markers at 0.25
  // and 0.5 light up and the one at 0.75 remains.
  for (int i = 0; i < completed; ++i) LightNextStep();
}

void LevelProgressUI::LightNextStep() {
  if (_levelSteps.empty()) return;
  // A marker whose object is gone is still taken off the queue, so later ones keep their turn.
  if (LevelStepUI* step = _levelSteps.front().get()) step->StepComplete();
  _levelSteps.erase(_levelSteps.begin());
}

void LevelProgressUI::SectorEnemyDied() {
  LevelSectorsProvider& sectors =
      RequireReference(_levelSectorsProvider, *this, "the level's sectors provider");
  const int targets = sectors.CurrentSector().DashTargetCount();
  // Guards the division below; with 5 targets each death adds 0.2, so five make up one sector's
  // unit.
  if (targets <= 0) return;
  Slider& slider = RequireReference(_progressSlider, *this, "_progressSlider");
  slider.SetValue(slider.value() + 1.0f / static_cast<float>(targets));
}

// Receives the sector that is now current, not the completed one. The slider is left alone, as its
// progress comes from the deaths.
void LevelProgressUI::OnSectorCompleted(LevelSector& currentSector) {
  LightNextStep();
  _onSectorEnemyDied.push_back(currentSector.OnSectorEnemyDied.Subscribe([this] { SectorEnemyDied(); }));
}

void LevelProgressUI::OnLevelCompleted() { RequireReference(_nextLevel, *this, "_nextLevel").Activate(); }

}  // namespace rd
