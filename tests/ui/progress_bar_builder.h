#pragma once
// The level progress bar as the main scene holds it, built in code: the slider, two badges
// with their labels, the markers' parent, and the marker template outside the world (as a
// scene's templates are), which the caller keeps alive.

#include <memory>

#include "platform/core/world.h"
#include "platform/ui/image.h"
#include "platform/ui/rect_transform.h"
#include "platform/ui/slider.h"
#include "platform/ui/text.h"
#include "ui/level_progress_ui.h"

namespace rd::test {

inline LevelProgressUI* BuildProgressBar(World& world, SceneObject* parent, SaveData* save,
                                         std::unique_ptr<SceneObject>& stepTemplate,
                                         Color lit = Color::White(), Color inProgress = Color::White()) {
  stepTemplate = std::make_unique<SceneObject>("Step");
  auto* step = stepTemplate->AddComponent<LevelStepUI>();
  step->_rectTransform = stepTemplate->AddComponent<RectTransform>();
  step->_background = stepTemplate->AddComponent<Image>();
  auto fill = std::make_unique<SceneObject>("Fill");
  step->_fillImage = fill->AddComponent<Image>();
  stepTemplate->AddChild(std::move(fill));

  SceneObject* bar = world.CreateObject("Progress", parent);
  auto* progress = bar->AddComponent<LevelProgressUI>();
  progress->_saveData = save;
  progress->_stepTemplate = step;
  progress->_stepsParent = world.CreateObject("Steps", bar)->AddComponent<RectTransform>();
  for (auto* badge : {&progress->_currentLevel, &progress->_nextLevel}) {
    SceneObject* o = world.CreateObject("Badge", bar);
    auto* index = o->AddComponent<LevelIndexUI>();
    index->_imageFill = o->AddComponent<Image>();
    index->_completeColor = lit;
    index->_inProgressColor = inProgress;
    *badge = index;
  }
  progress->_currentLevelText = world.CreateObject("Current", bar)->AddComponent<Text>();
  progress->_nextLevelText = world.CreateObject("Next", bar)->AddComponent<Text>();
  progress->_progressSlider = world.CreateObject("Slider", bar)->AddComponent<Slider>();
  return progress;
}

}  // namespace rd::test
