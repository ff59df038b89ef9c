#include "app/bot.h"

#include <algorithm>
#include <memory>
#include <optional>
#include <string>
#include <utility>

#include "app/bot_hazards.h"
#include "app/bot_sling.h"
#include "app/launcher.h"
#include "app/script_target.h"
#include "flow/game.h"
#include "flow/game_behaviour.h"
#include "flow/lose.h"
#include "flow/prepare.h"
#include "flow/win.h"
#include "levels/level_provider.h"
#include "levels/level_sectors_provider.h"
#include "platform/core/world.h"
#include "platform/scene/scene_manager.h"
#include "player/dash_behaviour.h"
#include "player/dash_player_provider.h"
#include "player/dash_target.h"
#include "player/player_currency.h"
#include "player/player_kills_recorder.h"
#include "player/player_provider.h"

namespace rd::app {
namespace {

enum class Kind { None, Prepare, Game, Win, Lose };

Kind KindOf(const GameState* state) {
  if (dynamic_cast<const Prepare*>(state)) return Kind::Prepare;
  if (dynamic_cast<const Game*>(state)) return Kind::Game;
  if (dynamic_cast<const Win*>(state)) return Kind::Win;
  if (dynamic_cast<const Lose*>(state)) return Kind::Lose;
  return Kind::None;
}

const char* NameOf(Kind kind) {
  switch (kind) {
    case Kind::Prepare: return "the start panel";
    case Kind::Game: return "play";
    case Kind::Win: return "the win panel";
    case Kind::Lose: return "the lose panel";
    case Kind::None: break;
  }
  return "the start-up";
}

class Bot {
 public:
  Bot(World& world, const BotOptions& options, std::FILE* out)
      : world_(world), ui_(world), options_(options), out_(out) {}

  // Looks, acts and steps the world once; the run's result once it is over.
  std::optional<int> Once() {
    if (std::optional<int> done = Look()) return done;
    if (world_.quitRequested()) return 0;
    if (Now() - attempt_start_ > options_.stuckSeconds) return Stuck();
    world_.Step(options_.dt);
    // A level scene that fails to load ends the run as it ends a scripted one.
    if (const auto& error = world_.Service<SceneManager>().firstContentError()) {
      std::fprintf(stderr, "ragdash: %s\n", error->c_str());
      return kContent;
    }
    return std::nullopt;
  }

 private:
  double Now() const { return world_.clock().realTime; }

  // Reads the game and acts once; a result when the run is over.
  std::optional<int> Look() {
    if (!controller_) controller_ = world_.FindObjectOfType<GameBehaviour>();
    GameBehaviour* game = controller_.get();
    if (!game || !game->currentState() || game->switchUnderWay()) return std::nullopt;
    if (target_ == 0) target_ = LevelsToWin(*game);

    const Kind kind = KindOf(game->currentState());
    if (kind != kind_) {
      const Kind before = std::exchange(kind_, kind);
      pressed_at_ = -1;
      if (before == Kind::Win || before == Kind::Lose) attempt_start_ = Now();
      if (kind == Kind::Win) {
        Report(*game, "won", SectorCount(*game));
        if (++won_ >= target_) {
          std::fprintf(out_, "[BOT] won %d of %d levels in %.2f s\n", won_, target_, Now());
          return 0;
        }
        continues_ = 0;
      }
      if (kind == Kind::Lose) {
        Report(*game, "lost", Stage(*game));
        ChooseAfterLoss(*game);
      }
    }

    switch (kind) {
      case Kind::Prepare: PressOnce("StartGame"); break;
      case Kind::Game: TapWhenReady(*game); break;
      case Kind::Win: PressOnce("NextGame"); break;
      case Kind::Lose: PressOnce(retry_ ? "NextGame" : "Continue"); break;
      case Kind::None: break;
    }
    return std::nullopt;
  }

  // Continue at the sector reached; after two continues of the same sector, retry the level.
  void ChooseAfterLoss(GameBehaviour& game) {
    const std::pair<int, int> where{Level(game), Stage(game)};
    if (where != continued_at_) {
      continued_at_ = where;
      continues_ = 0;
    }
    retry_ = continues_ >= 2;
    continues_ = retry_ ? 0 : continues_ + 1;
  }

  // A press reaches the button of the shown panel; pressed again if nothing came of it.
  void PressOnce(const char* operation) {
    if (pressed_at_ >= 0 && Now() - pressed_at_ < 0.5) return;
    if (ui_.Press(operation)) pressed_at_ = Now();
  }

  void TapWhenReady(GameBehaviour& game) {
    PlayerProvider* provider = game._playerProvider.get();
    DashPlayerProvider* player = provider ? provider->Player() : nullptr;
    DashBehaviour* dash = player ? player->dashBehaviour() : nullptr;
    if (!dash || !dash->dashIsActive() || dash->onDash()) return;
    // A level's player comes with the level: a new one means a load or a reload.
    if (level_player_.get() != player) {
      level_player_ = player;
      hazards_.Find(world_);
      sling_.Find(world_);
    }
    if (sling_.Drive(world_, dash, Now())) return;
    DashTarget* target = nullptr;
    if (!dash->TryGetNearestTarget(target)) return;
    if (HazardAhead(*player, *target)) return;
    // A tap during the cooldown is refused by the dash; a few a second are enough.
    if (tapped_at_ >= 0 && Now() - tapped_at_ < 0.1) return;
    tapped_at_ = Now();
    waiting_since_ = -1;
    // A tap the cooldown refuses changes nothing but costs the UI's pointer walk: such taps
    // keep their place in the rhythm and are left out.
    if (!SurelyCoolingDown(*dash)) ui_.Tap(0.5f, 0.5f);
  }

  // The dash's cooldown will still run when the next frame reads the tap, with room for a
  // few frames of game time.
  bool SurelyCoolingDown(const DashBehaviour& dash) const {
    const Clock& clock = world_.clock();
    const double frames = 3 * options_.dt * std::max(1.0, static_cast<double>(clock.timeScale));
    return clock.TicksSince(dash.lastDashTime()) + Clock::Ticks(frames) < Clock::Ticks(dash.dashCooldown());
  }

  // Waits, up to kMaxHazardWait, while a trap or a vision cone lies on the dash's way.
  bool HazardAhead(const DashPlayerProvider& player, const DashTarget& target) {
    static constexpr double kMaxHazardWait = 6;
    if (!hazards_.DashWayBlocked(world_, player.transform().position(), target.transform().position(),
                                 player.dashBehaviour()->DashDistance())) {
      waiting_since_ = -1;
      return false;
    }
    if (waiting_since_ < 0) waiting_since_ = Now();
    return Now() - waiting_since_ < kMaxHazardWait;
  }

  int LevelsToWin(GameBehaviour& game) const {
    if (options_.levels > 0) return options_.levels;
    const SaveData* save = game._saveData.get();
    const size_t listed = save ? save->saveDataWrapper.levelsData.LevelInfos.size() : 0;
    return listed > 0 ? static_cast<int>(listed) : 1;
  }

  static int Level(GameBehaviour& game) {
    LevelProvider* levels = game._levelProvider.get();
    return levels ? levels->Level() : 0;
  }
  static int Stage(GameBehaviour& game) {
    LevelProvider* levels = game._levelProvider.get();
    return levels && levels->LevelSectorsProvider() ? levels->Step() : 0;
  }
  static int SectorCount(GameBehaviour& game) {
    LevelProvider* levels = game._levelProvider.get();
    LevelSectorsProvider* sectors = levels ? levels->LevelSectorsProvider() : nullptr;
    return sectors ? sectors->LevelSectorsCount() : 0;
  }

  void Report(GameBehaviour& game, const char* outcome, int stage) {
    const PlayerCurrency* money = game._playerCurrency.get();
    const PlayerKillsRecorder* kills = game._playerKills.get();
    std::fprintf(out_, "[BOT] level %d %s stage %d money %d kills %d %.2f s\n", Level(game), outcome,
                 stage, money ? money->EarnedRoundCurrency() : 0, kills ? kills->Kills() : 0,
                 Now() - attempt_start_);
    std::fflush(out_);
  }

  int Stuck() {
    GameBehaviour* game = controller_.get();
    std::fprintf(out_, "[BOT] stuck in %s at level %d stage %d: no outcome after %.0f s of the attempt\n",
                 NameOf(kind_), game ? Level(*game) : 0, game ? Stage(*game) : 0,
                 options_.stuckSeconds);
    std::fflush(out_);
    return kStuck;
  }

  World& world_;
  WorldScriptTarget ui_;
  BotOptions options_;
  std::FILE* out_;
  Ref<GameBehaviour> controller_;
  Kind kind_ = Kind::None;
  double attempt_start_ = 0;
  double pressed_at_ = -1;
  double tapped_at_ = -1;
  double waiting_since_ = -1;
  SlingAim sling_;
  Hazards hazards_;
  Ref<DashPlayerProvider> level_player_;  // whose level sling_ and hazards_ were found in
  int target_ = 0;
  int won_ = 0;
  std::pair<int, int> continued_at_{-1, -1};
  int continues_ = 0;
  bool retry_ = false;
};

}  // namespace

std::function<std::optional<int>()> StartBot(World& world, const BotOptions& options, std::FILE* out) {
  return [bot = std::make_shared<Bot>(world, options, out)] { return bot->Once(); };
}

int RunBot(World& world, const BotOptions& options, std::FILE* out) {
  const auto once = StartBot(world, options, out);
  for (;;) {
    if (std::optional<int> done = once()) return *done;
  }
}

}  // namespace rd::app
