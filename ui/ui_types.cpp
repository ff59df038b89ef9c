/*
 * Registers the UI component classes with the type registry, pairing each class with a string
 * name. Several component headers only forward-declare the types behind their references, such as
 * Health, Text and LevelProvider; the includes here supply the full definitions before the
 * Register templates are used.
 */
#include "ui/ui_types.h"

#include "platform/core/registry.h"
#include "levels/level_provider.h"
#include "levels/player_transporter.h"
#include "levels/save_data.h"
#include "platform/anim/animator.h"
#include "platform/camera/camera.h"
#include "platform/ui/icon_row.h"
#include "platform/ui/rect_transform.h"
#include "platform/ui/slider.h"
#include "platform/ui/text.h"
#include "player/health.h"
#include "player/player_currency.h"
#include "player/player_kills_recorder.h"
#include "ui/coin_flight_ui.h"
#include "ui/combo_ui.h"
#include "ui/currency_listener_main_menu_ui.h"
#include "ui/currency_listener_ui.h"
#include "ui/hand.h"
#include "ui/health_bar_ui.h"
#include "ui/level_index_ui.h"
#include "ui/level_progress_ui.h"
#include "ui/level_result_ui.h"
#include "ui/level_step_ui.h"
#include "ui/level_title_ui.h"
#include "ui/panel_pop.h"
#include "ui/player_badge_ui.h"
#include "ui/sector_enemies_count_ui.h"
#include "ui/settings_initializer_ui.h"

namespace rd {

void RegisterGameUiTypes(TypeRegistry& r) {
  // Scene files refer to these strings, so a class can be renamed in code while its string stays,
  // but changing a string cuts off scenes that use it.
  r.Register<LevelProgressUI>("LevelProgressUI");
  r.Register<LevelStepUI>("LevelStepUI");
  r.Register<LevelIndexUI>("LevelIndexUI");
  r.Register<SectorEnemiesCountUI>("SectorEnemiesCountUI");
  r.Register<ComboUI>("ComboUI");
  r.Register<CurrencyListenerUI>("CurrencyListenerUI");
  r.Register<CurrencyListenerMainMenuUI>("CurrencyListenerMainMenuUI");
  r.Register<LevelResultUI>("LevelResultUI");
  r.Register<HealthBarUI>("HealthBarUI");
  r.Register<SettingsInitializerUI>("SettingsInitializerUI");
  // PanelPop has no entry of its own: its constructor is protected and needs a clock choice, which
  // these two subclasses make.
  r.Register<SettingsPopupTwener>("SettingsPopupTwener");
  r.Register<UIShowInScale>("UIShowInScale");
  r.Register<Hand>("Hand");
  r.Register<LevelTitleUI>("LevelTitleUI");
  r.Register<CoinFlightUI>("CoinFlightUI");
  r.Register<PlayerBadgeUI>("PlayerBadgeUI");
}

}  // namespace rd
