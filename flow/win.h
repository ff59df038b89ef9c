#pragma once
// The result state of a won level: records its kind, shows the win panel and reports the
// completion. Its next button goes on to the next level: the switch to Prepare passes through
// Win's Stop, which clears the saved step, saves and loads the next level scene.

#include "flow/analytics_custom_events.h"
#include "flow/game_state.h"
#include "flow/menu_switcher.h"
#include "levels/game_settings.h"
#include "levels/level_loader.h"
#include "levels/save_data.h"

namespace rd {

class Win final : public GameState {
 public:
  static constexpr const char* kClassName = "Win";

  // The level provider joins the arguments after the level loader, the round money after it,
  // and the camera selector last, when they exist.
  Win(IStateSwitcher* stateSwitcher, Ref<MenuSwitcher> menuSwitcher, Ref<SaveData> saveData,
      Ref<LevelLoader> levelLoader, Ref<GameSettings> gameSettings,
      Ref<AnalyticsCustomEvents> analyticsCustomEvents);

  // Completes at once.
  Task<void> Start() override;
  // Completes when the next level scene is loaded and active.
  Task<void> Stop() override;
  void StartGame() override {}
  // Arms startWithDash and requests the switch to Prepare without awaiting it.
  void NextGame() override;
  // Clears startWithDash; no switch, no save.
  void Continue() override;

 private:
  Ref<MenuSwitcher> _menuSwitcher;
  Ref<SaveData> _saveData;
  Ref<LevelLoader> _levelLoader;
  // _levelProvider (LevelProvider): level number and the sectors provider's sector count.
  // _playerCurrency (PlayerCurrency): adds the round's money to the saved total on NextGame.
  Ref<GameSettings> _gameSettings;
  Ref<AnalyticsCustomEvents> _analyticsCustomEvents;
  // _cameraSelector (CameraSelector): damping off while the panel is shown.
};

}  // namespace rd
