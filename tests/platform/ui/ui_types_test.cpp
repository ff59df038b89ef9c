/*
 * Checks UI components as scenes use them: filled from JSON, copied with their object and marked
 * for layout. Reading goes through the global type registry, which the fixture fills, so the tests
 * exercise the registered field names and not the members directly. The copy test builds a panel
 * with a wired button, instantiates it and checks that fields, layout and references hold within
 * the copy. The last test covers the rebuild counters.
 */
#include "platform/ui/ui_types.h"

#include <gtest/gtest.h>

#include <string>

#include "platform/core/registry.h"
#include "platform/json/json.h"
#include "platform/ui/button.h"
#include "platform/ui/image.h"
#include "platform/ui/joystick.h"
#include "platform/ui/layout_rebuilder.h"
#include "platform/ui/raw_image.h"
#include "platform/ui/slider.h"
#include "platform/ui/text.h"
#include "tests/platform/ui/ui_fixture.h"

namespace rd {
namespace {

class UiTypesTest : public test::UiFixture {
 public:
  // Google Test builds a new fixture for each test, so this registration is repeated on the same
  // global registry when several tests run in one process.
  UiTypesTest() { RegisterUiTypes(TypeRegistry::Global()); }

  // Reads `fields` into `c` as a scene file's component entry would.
  static testing::AssertionResult Read(Component& c, const char* fields) {
    // Given a reference to a polymorphic object, typeid yields its dynamic type, so a Slider
    // passed as a Component finds the Slider's reader.
    const TypeInfo* info = TypeRegistry::Global().Find(std::type_index(typeid(c)));
    if (!info) return testing::AssertionFailure() << "type not registered";
    TypeInfo::Reader reader = info->reader;
    json::Document doc;
    // A parse error gets its own message, so a typo in the test's JSON is not taken for a field
    // the reader refused.
    if (json::Result r = json::Parse(fields, doc); !r) return testing::AssertionFailure() << "bad test JSON";
    json::ReadContext ctx;
    if (!reader(c, doc, ctx)) return testing::AssertionFailure() << ctx.error().message;
    return testing::AssertionSuccess();
  }
};

TEST_F(UiTypesTest, SceneFieldsReadByTheirNames) {
  SceneObject* o = world.CreateObject("label", canvasObject);
  auto* text = o->AddComponent<Text>();
  ASSERT_TRUE(Read(*text, R"({"text": "2/5", "fontSize": 48, "alignment": "MiddleCenter",
                              "color": [1, 0, 0, 0.5]})"));
  EXPECT_EQ(text->text, "2/5");
  EXPECT_EQ(text->fontSize, 48);
  EXPECT_EQ(text->alignment, TextAlignment::MiddleCenter);
  EXPECT_EQ(text->color, (Color{1, 0, 0, 0.5f}));

  auto* stick = o->AddComponent<Joystick>();
  ASSERT_TRUE(Read(*stick, R"({"mode": "Floating", "radius": 80, "deadZone": 0.1})"));
  EXPECT_EQ(stick->mode, JoystickMode::Floating);
  // An unknown enum name must make the read fail instead of falling back to some mode.
  EXPECT_FALSE(Read(*stick, R"({"mode": "Sideways"})"));

  auto* rt = o->AddComponent<RectTransform>();
  ASSERT_TRUE(Read(*rt, R"({"anchorMin": [0.2, 0.5], "anchorMax": [0.2, 0.5], "sizeDelta": [20, 20]})"));
  // The anchors put the point at 0.2 * 1000 = 200 and 0.5 * 2000 = 1000, and a size of 20 reaches
  // 10 pixels to each side. Pivot and position are absent from the JSON, so this also relies on
  // their defaults, a centred pivot and no offset.
  EXPECT_EQ(rt->ScreenRect(), (Rect{{190, 990}, {210, 1010}}));
}

TEST_F(UiTypesTest, SliderValueFromAFileReadsBackConstrained) {
  auto* slider = world.CreateObject("bar")->AddComponent<Slider>();
  // 9.5 exceeds the maximum given in the same entry, so it has to come back as 5.
  ASSERT_TRUE(Read(*slider, R"({"maxValue": 5, "wholeNumbers": true, "value": 9.5})"));
  EXPECT_FLOAT_EQ(slider->value(), 5);
  EXPECT_FLOAT_EQ(slider->normalizedValue(), 1);
  int raised = 0;
  Connection c = slider->onValueChanged.Subscribe([&](float) { ++raised; });
  // Shows that the constrained 5 is what the slider stores: had it kept 9.5 and only clamped on
  // reading, this call would count as a change and raise an event.
  slider->SetValue(5);
  EXPECT_FLOAT_EQ(slider->value(), 5);
  EXPECT_EQ(raised, 0);  // it already was 5
}

TEST_F(UiTypesTest, InstantiatedPanelKeepsFieldsAndRewiresItsButtonInsideTheCopy) {
  SceneObject* panel = Element("Panel", {500, 1000}, {400, 400});
  auto* image = panel->AddComponent<Image>();
  image->sprite = "panel_bg";
  image->color = Color::Black(0.5f);
  panel->AddComponent<RawImage>()->texture = "fade";
  SceneObject* buttonObject = Element("Next", {200, 200}, {100, 50}, panel);
  auto* button = buttonObject->AddComponent<Button>();
  auto* slider = buttonObject->AddComponent<Slider>();
  slider->SetMaxValue(3);
  slider->SetValue(2);
  button->interactable = false;
  // The target lies inside the panel being copied, which is what makes the rewiring below
  // observable. The method name is never called, as nothing clicks the button.
  button->onClick.calls.push_back({Ref<Component>(slider), "none"});

  SceneObject* copy = world.Instantiate(*panel, canvasObject);
  EXPECT_EQ(copy->GetComponent<Image>()->sprite, "panel_bg");
  EXPECT_EQ(copy->GetComponent<Image>()->color, Color::Black(0.5f));
  EXPECT_EQ(copy->GetComponent<RawImage>()->texture, "fade");
  SceneObject* copiedButton = copy->FindChild("Next");
  ASSERT_NE(copiedButton, nullptr);
  // The panel's bottom-left corner is (300, 800), so the button's centre is at (500, 1000) and its
  // 100 x 50 size gives this rect. The copy matches the original's place because it has the same
  // parent.
  EXPECT_EQ(copiedButton->GetComponent<RectTransform>()->ScreenRect(),
            (Rect{{450, 975}, {550, 1025}}));
  const Button* b = copiedButton->GetComponent<Button>();
  EXPECT_FALSE(b->interactable);
  ASSERT_EQ(b->onClick.calls.size(), 1u);
  // The reference must follow the copy. If it still pointed at the original slider, a click in one
  // panel would act on another.
  EXPECT_EQ(b->onClick.calls[0].target.get(), copiedButton->GetComponent<Slider>());
  EXPECT_FLOAT_EQ(copiedButton->GetComponent<Slider>()->value(), 2);
}

TEST_F(UiTypesTest, LayoutRebuildRequestsAreCountedPerElement) {
  auto* a = Element("a", {0, 0}, {1, 1})->GetComponent<RectTransform>();
  auto* b = Element("b", {0, 0}, {1, 1})->GetComponent<RectTransform>();
  // The total is shared by all elements and may already hold marks from earlier work, so only the
  // difference is compared.
  const uint64_t before = LayoutRebuilder::totalMarks();
  LayoutRebuilder::MarkForRebuild(*a);
  // A second mark on the same element is counted again, not merged with the first, which gives 2 +
  // 1 = 3 in total.
  LayoutRebuilder::MarkForRebuild(*a);
  LayoutRebuilder::MarkForRebuild(*b);
  EXPECT_EQ(a->rebuildMarks(), 2u);
  EXPECT_EQ(b->rebuildMarks(), 1u);
  EXPECT_EQ(LayoutRebuilder::totalMarks() - before, 3u);
}

}  // namespace
}  // namespace rd
