/*
 * Checks the level progress bar against a level of sectors: the markers between them, the slider,
 * the two level badges and their labels. The fixture builds the bar and a LevelProvider over one
 * world and one save; Play then builds the sectors, writes the save, sets up the provider and
 * hands it to the bar, in that order. From there the tests kill dash targets through their Health
 * and read back what the bar shows, so a death reaches the slider by way of the sectors.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "levels/level_provider.h"
#include "levels/save_data.h"
#include "platform/core/registry.h"
#include "platform/core/world.h"
#include "platform/ui/image.h"
#include "platform/ui/rect_transform.h"
#include "platform/ui/slider.h"
#include "platform/ui/text.h"
#include "platform/ui/ui_types.h"
#include "tests/flow/field_access.h"
#include "tests/flow/sector_builder.h"
#include "tests/ui/progress_bar_builder.h"
#include "ui/level_progress_ui.h"
#include "ui/ui_types.h"

namespace rd {
namespace {

using test::KillSector;
using test::SetField;

const Color kLit{1, 1, 0, 1};
const Color kInProgress{0.3f, 0.3f, 0.3f, 1};

// The bar as the main scene holds it, with its marker template outside the world (as a
// scene's templates are), a level of sectors and the level provider over them.
class LevelProgressUITest : public testing::Test {
 protected:
  LevelProgressUITest() {
    RegisterUiTypes(TypeRegistry::Global());
    RegisterGameUiTypes(TypeRegistry::Global());
    bar = test::BuildProgressBar(world, nullptr, &save, stepTemplate, kLit, kInProgress);
    current = bar->_currentLevel.get();
    next = bar->_nextLevel.get();
    slider = bar->_progressSlider.get();
    slider->SetWholeNumbers(true);  // the bar must switch this off itself

    levels = world.CreateObject("Levels")->AddComponent<LevelProvider>();
    SetField(*levels, "_saveData", Ref<SaveData>(&save));
  }

  // A level of `targets.size()` sectors, S saved sectors cleared, then the bar's set-up.
  void Play(const std::vector<int>& targets, int completed, int level = 1) {
    sectors = test::BuildSectors(world, targets);
    save.saveDataWrapper.Level = level;
    save.saveDataWrapper.LevelCompletedStep = completed;
    levels->Setup();
    bar->Setup(*levels);
  }

  std::vector<LevelStepUI*> Markers() const {
    std::vector<LevelStepUI*> out;
    // Children come in sibling order, which the tests take as left to right. A destroyed marker
    // can still be listed until the frame ends, so alive() leaves it out.
    for (const auto& child : bar->_stepsParent->object().children())
      if (child->alive()) out.push_back(child->GetComponent<LevelStepUI>());
    return out;
  }
  // A marker is lit when its fill image is hidden, not when it is shown.
  static bool Lit(const LevelStepUI& step) { return !step._fillImage->object().activeSelf(); }

  World world;
  SaveData save;
  std::unique_ptr<SceneObject> stepTemplate;
  LevelProgressUI* bar = nullptr;
  LevelIndexUI* current = nullptr;
  LevelIndexUI* next = nullptr;
  Slider* slider = nullptr;
  LevelProvider* levels = nullptr;
  LevelSectorsProvider* sectors = nullptr;
};

TEST_F(LevelProgressUITest, MarkersSitBetweenSectorsAndTheSavedStepLightsThemFromTheLeft) {
  struct Case {
    int completed;
    int litMarkers;
  };
  // Both cases share one world and one bar, so the second also covers a repeated Setup.
  for (const Case c : {Case{0, 0}, Case{2, 2}}) {
    SCOPED_TRACE(c.completed);
    Play({1, 1, 1, 1, 1}, c.completed);
    world.Step(1.0 / 60);  // the markers of an earlier set-up go at the end of the frame
    const std::vector<LevelStepUI*> markers = Markers();
    ASSERT_EQ(markers.size(), 4u);
    for (size_t i = 0; i < markers.size(); ++i) {
      // Five sectors give four borders, a fifth of the width apart: 0.2, 0.4, 0.6 and 0.8.
      const float at = 0.2f * static_cast<float>(i + 1);
      EXPECT_FLOAT_EQ(markers[i]->_rectTransform->anchorMin.x, at);
      EXPECT_FLOAT_EQ(markers[i]->_rectTransform->anchorMax.x, at);
      EXPECT_FLOAT_EQ(markers[i]->_rectTransform->anchorMin.y, 0.5f);
      EXPECT_EQ(Lit(*markers[i]), static_cast<int>(i) < c.litMarkers) << i;
      EXPECT_EQ(markers[i]->_background->color == markers[i]->_completeColor,
                static_cast<int>(i) < c.litMarkers);
    }
    // _levelSteps holds the markers still to be lit: with two sectors cleared, 4 - 2 = 2.
    EXPECT_EQ(bar->_levelSteps.size(), 4u - static_cast<size_t>(c.litMarkers));
    EXPECT_EQ(slider->maxValue(), 5);
    EXPECT_EQ(slider->value(), static_cast<float>(c.completed));
    EXPECT_FALSE(slider->wholeNumbers());
    EXPECT_EQ(current->_imageFill->color, kLit);
    EXPECT_EQ(next->_imageFill->color, kInProgress);
    // Removes this case's sectors so that the next Play builds its level without them in the
    // world.
    world.Destroy(&sectors->object());
    world.Step(1.0 / 60);
  }
}

TEST_F(LevelProgressUITest, TheSliderMovesTargetByTargetAndAMarkerLightsPerClearedSector) {
  Play({4, 2}, 0);
  // Each sector is one unit of the slider, so a death among four targets moves it by 0.25. The
  // reference is kept because CurrentSector() gives the second sector once these four are dead.
  LevelSector& first = sectors->CurrentSector();
  std::vector<float> values;
  for (const Ref<DashTarget>& target : first.allDashTargets()) {
    target->GetComponent<Health>()->ApplyDamage(1);
    values.push_back(slider->value());
  }
  EXPECT_THAT(values, testing::ElementsAre(0.25f, 0.5f, 0.75f, 1.0f));
  world.Step(1.0 / 60);
  EXPECT_TRUE(Lit(*Markers()[0]));
  EXPECT_TRUE(bar->_levelSteps.empty());

  // Deaths now count for the new current sector: half a unit each.
  sectors->CurrentSector().allDashTargets()[0]->GetComponent<Health>()->ApplyDamage(1);
  // The cleared first sector gives 1, one of the second's two targets 0.5.
  EXPECT_FLOAT_EQ(slider->value(), 1.5f);
  EXPECT_EQ(next->_imageFill->color, kInProgress);
  KillSector(sectors->CurrentSector());
  EXPECT_FLOAT_EQ(slider->value(), 2.0f);
  EXPECT_EQ(next->_imageFill->color, kLit) << "the level's completion lights the next badge";
}

TEST_F(LevelProgressUITest, DeathsInAWaitingSectorDoNotMoveTheSlider) {
  Play({2, 2, 2}, 0);
  // Index 0 is the current sector; index 1 still waits its turn.
  KillSector(*sectors->levelSectors()[1]);
  EXPECT_EQ(slider->value(), 0);
}

TEST_F(LevelProgressUITest, TheLabelsShowTheLevelAndTheNext) {
  Play({1}, 0, 9);
  EXPECT_EQ(bar->_currentLevelText->text, "9");
  EXPECT_EQ(bar->_nextLevelText->text, "10");
  world.Step(1.0 / 60);
  EXPECT_TRUE(Markers().empty()) << "a level of one sector has no marker";
}

}  // namespace
}  // namespace rd
