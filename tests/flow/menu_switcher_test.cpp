/*
 * Tests how a switcher goes through its list of panels when one is opened, either by kind or by
 * direct reference, and how a single panel opens and closes. Each test builds a fresh world from a
 * short table of panels, makes its calls on the switcher or a panel, then compares which panels
 * are active. Where the end state alone can't tell two behaviours apart, the test also compares
 * the recorded activation steps. The tests with an empty list element capture the error log too,
 * since the switcher reports the bad index there and stops.
 */
#include "flow/menu_switcher.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "flow/flow_types.h"
#include "platform/core/registry.h"
#include "platform/core/world.h"
#include "platform/log/log.h"

namespace rd {
namespace {

using testing::ElementsAre;
using testing::IsEmpty;

// Records a panel's activation steps, as the components on a real panel run them.
class PanelProbe : public Behaviour {
 public:
  // The probe doesn't own the vector, which must outlive it because deactivation during teardown
  // still writes to it.
  explicit PanelProbe(std::vector<std::string>* t) : trace(t) {}
  std::vector<std::string>* trace;
  template <class F>
  static void Describe(F&) {}
  void OnActivate() override { trace->push_back(object().name() + " on"); }
  void OnDeactivate() override { trace->push_back(object().name() + " off"); }
};

struct PanelSetup {
  std::string name;
  MenuType type;
  bool shown;
  // Defaults to true so that a table row needs only three values; a fourth is given just for
  // panels kept out of the switcher's list.
  bool listed = true;
};

// A main scene with the switcher and the given panels (listed in the given order).
class Panels {
 public:
  explicit Panels(const std::vector<PanelSetup>& setups) {
    // Runs again for every instance, on the one global registry, so registering the same types
    // repeatedly has to be harmless.
    RegisterFlowTypes(TypeRegistry::Global());
    switcher = world.CreateObject("Menus")->AddComponent<MenuSwitcher>();
    for (const PanelSetup& setup : setups) {
      SceneObject* o = world.CreateObject(setup.name);
      Menu* menu = o->AddComponent<Menu>();
      menu->type = setup.type;
      o->AddComponent<PanelProbe>(&trace);
      o->SetActive(setup.shown);
      // Only listed panels go into the switcher, while menus takes all of them. An index into
      // menus is therefore the row in the table, and can differ from the index in menuItems.
      if (setup.listed) switcher->menuItems.emplace_back(menu);
      menus.push_back(menu);
    }
    // The probes are attached before the starting states are set, so setup can leave entries
    // behind; clearing them makes a test's trace begin with its own first call.
    trace.clear();
  }

  std::vector<std::string> Shown() const {
    std::vector<std::string> out;
    // Names come out in table order, not in the order of opening, so expected lists must follow
    // the table.
    for (Menu* m : menus)
      if (m->object().activeSelf()) out.push_back(m->object().name());
    return out;
  }

  std::vector<std::string> trace;  // outlives the world, whose teardown hides the panels
  World world;
  MenuSwitcher* switcher = nullptr;
  std::vector<Menu*> menus;
};

TEST(MenuSwitcher, OpeningAKindShowsItsPanelAndHidesTheListedOthers) {
  struct Case {
    const char* what;
    std::vector<PanelSetup> panels;
    MenuType open;
    std::vector<std::string> shown;
  };
  // In the case with two win panels, Win A starts shown and Win B hidden; opening Win must leave
  // just Win B, so matching doesn't stop at the first hit.
  const std::vector<Case> cases = {
      {"all shown before",
       {{"Prepare", MenuType::Prepare, true},
        {"Game", MenuType::Game, true},
        {"Lose", MenuType::Lose, true},
        {"Win", MenuType::Win, true}},
       MenuType::Lose,
       {"Lose"}},
      {"none shown before",
       {{"Prepare", MenuType::Prepare, false},
        {"Game", MenuType::Game, false},
        {"Lose", MenuType::Lose, false},
        {"Win", MenuType::Win, false}},
       MenuType::Lose,
       {"Lose"}},
      {"no panel of that kind: nothing changes",
       {{"Prepare", MenuType::Prepare, true},
        {"Game", MenuType::Game, false},
        {"Win", MenuType::Win, true}},
       MenuType::Lose,
       {"Prepare", "Win"}},
      {"two of that kind: the later one wins",
       {{"Win A", MenuType::Win, true},
        {"Prepare", MenuType::Prepare, true},
        {"Win B", MenuType::Win, false},
        {"Game", MenuType::Game, true}},
       MenuType::Win,
       {"Win B"}},
      {"an unlisted panel is never hidden",
       {{"Prepare", MenuType::Prepare, true},
        {"Game", MenuType::Game, false},
        {"Overlay", MenuType::Game, true, /*listed=*/false}},
       MenuType::Game,
       {"Game", "Overlay"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Panels p(c.panels);
    p.switcher->OpenMenu(c.open);
    EXPECT_EQ(p.Shown(), c.shown);
  }
}

TEST(MenuSwitcher, OpeningAnUnlistedPanelHidesTheListedOnesAndShowsIt) {
  Panels p({{"Prepare", MenuType::Prepare, true},
            {"Game", MenuType::Game, true},
            {"Popup", MenuType::Win, false, /*listed=*/false}});
  // Row 2 is Popup, which has no entry in menuItems, so it can only be reached by passing the
  // panel itself.
  p.switcher->OpenMenu(*p.menus[2]);
  EXPECT_THAT(p.Shown(), ElementsAre("Popup"));
}

TEST(MenuSwitcher, ReopeningTheShownPanelRunsItsStepsForHidingAndShowing) {
  Panels p({{"Prepare", MenuType::Prepare, true}, {"Game", MenuType::Game, false}});
  p.switcher->OpenMenu(MenuType::Prepare);
  EXPECT_THAT(p.Shown(), ElementsAre("Prepare"));
  // The set of shown panels is the same before and after, so only the trace proves the off and on
  // steps ran. Game was already hidden and adds no entry.
  EXPECT_THAT(p.trace, ElementsAre("Prepare off", "Prepare on"));
}

TEST(MenuSwitcher, AnEmptyElementIsLoggedAndEndsTheOperationThere) {
  Panels p({{"Prepare", MenuType::Prepare, false}, {"Lose", MenuType::Lose, true}});
  // The list becomes Prepare, empty, Lose, which is why the error names index 1.
  p.switcher->menuItems.insert(p.switcher->menuItems.begin() + 1, Ref<Menu>());
  log::LogCapture log;
  p.switcher->OpenMenu(MenuType::Lose);
  EXPECT_THAT(p.Shown(), ElementsAre("Lose")) << "stopped before reaching the lose panel";
  EXPECT_THAT(log.errors, ElementsAre("MenuSwitcher on 'Menus': menuItems/1 is not set"));

  // Drops the first call's error so that the count below covers the second call alone.
  log.errors.clear();
  p.switcher->OpenMenu(MenuType::Prepare);
  EXPECT_THAT(p.Shown(), ElementsAre("Lose")) << "hid the prepare panel, then stopped";
  EXPECT_EQ(log.errors.size(), 1u);
}

// Opening a panel directly meets the same empty element on its way through the list: it
// ends there as opening by kind does, with the panel not shown.
TEST(MenuSwitcher, OpeningAPanelPastAnEmptyElementEndsAsOpeningItsKindDoes) {
  for (const bool by_kind : {true, false}) {
    SCOPED_TRACE(by_kind ? "by kind" : "by panel");
    Panels p({{"Prepare", MenuType::Prepare, true},
              {"Game", MenuType::Game, false},
              {"Lose", MenuType::Lose, true}});
    // Only menuItems shifts; menus[0] is still Prepare for the direct call below.
    p.switcher->menuItems.insert(p.switcher->menuItems.begin() + 1, Ref<Menu>());
    log::LogCapture log;
    if (by_kind) {
      p.switcher->OpenMenu(MenuType::Prepare);
    } else {
      p.switcher->OpenMenu(*p.menus[0]);
    }
    EXPECT_THAT(p.Shown(), ElementsAre("Lose")) << "hid the prepare panel, then stopped";
    // No "Prepare on" shows the panel was not opened again, and no "Lose off" shows the walk never
    // got past the gap.
    EXPECT_THAT(p.trace, ElementsAre("Prepare off"));
    EXPECT_THAT(log.errors, ElementsAre("MenuSwitcher on 'Menus': menuItems/1 is not set"));
  }
}

TEST(Menu, OpenAndCloseActivateAndDeactivateThePanel) {
  Panels p({{"Win", MenuType::Win, false}});
  // Called on the panel itself, without going through the switcher.
  p.menus[0]->OpenMenu();
  EXPECT_THAT(p.Shown(), ElementsAre("Win"));
  p.menus[0]->CloseMenu();
  EXPECT_THAT(p.Shown(), IsEmpty());
  EXPECT_THAT(p.trace, ElementsAre("Win on", "Win off"));
}

}  // namespace
}  // namespace rd
