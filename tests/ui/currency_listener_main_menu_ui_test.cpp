// The saved total in the main menu rolls up from 0 at start and from the old total to the
// new one after every save or load, over one second of game time.

#include "ui/currency_listener_main_menu_ui.h"

#include <gtest/gtest.h>

#include "levels/save_data.h"
#include "platform/core/world.h"
#include "platform/ui/text.h"

namespace rd {
namespace {

TEST(CurrencyListenerMainMenuUITest, RollsToTheSavedTotalAfterEveryUpdate) {
  World world;
  SaveData save;
  save.saveDataWrapper.Currency = 50;
  SceneObject* o = world.CreateObject("Money");
  o->SetActive(false);
  auto* label = o->AddComponent<Text>();
  auto* counter = o->AddComponent<CurrencyListenerMainMenuUI>();
  counter->_currencyAmountText = label;
  counter->_saveData = &save;
  o->SetActive(true);

  world.Step(0.5);  // capped at a third of a second
  EXPECT_GT(counter->_currencyAmountValue, 0);
  EXPECT_LT(counter->_currencyAmountValue, 50);
  for (int i = 0; i < 50; ++i) world.Step(0.02);
  EXPECT_EQ(counter->_currencyAmountValue, 50);
  EXPECT_EQ(label->text, "50");

  // The event's record is not read: the counter goes to the asset's own total.
  save.saveDataWrapper.Currency = 80;
  SaveData other;
  save.SaveDataUpdate.Raise(other);
  world.Step(0.02);
  EXPECT_GE(counter->_currencyAmountValue, 50);
  EXPECT_LT(counter->_currencyAmountValue, 80);
  world.clock().timeScale = 0.5f;
  for (int i = 0; i < 60; ++i) world.Step(0.02);
  EXPECT_LT(counter->_currencyAmountValue, 80) << "game time: slow motion slows the roll";
  for (int i = 0; i < 50; ++i) world.Step(0.02);
  EXPECT_EQ(label->text, "80");

  // Listening goes on while the panel is hidden.
  o->SetActive(false);
  save.saveDataWrapper.Currency = 90;
  save.SaveDataUpdate.Raise(save);
  world.clock().timeScale = 1;
  for (int i = 0; i < 60; ++i) world.Step(0.02);
  EXPECT_EQ(label->text, "90");
}

}  // namespace
}  // namespace rd
