/*
 * Checks that the look of UI components, meaning shapes, colours, text and alignment, is read from
 * a scene file into their fields, and that bad values stop the load with the path of the field.
 * Each file test passes JSON to the fixture, then finds the components through the scene's root
 * objects in file order. The last test needs no scene and checks the arithmetic that decides how
 * many icons fit a row.
 */
#include <gtest/gtest.h>

#include "platform/core/registry.h"
#include "platform/ui/button.h"
#include "platform/ui/icon_row.h"
#include "platform/ui/image.h"
#include "platform/ui/raw_image.h"
#include "platform/ui/slider.h"
#include "platform/ui/text.h"
#include "platform/ui/ui_types.h"
#include "tests/platform/render/scene_file_fixture.h"

namespace rd {
namespace {

// Registration has to come before any Load, because the JSON names components by their type
// strings.
class UiLookTest : public test::SceneFileFixture {
 public:
  UiLookTest() { RegisterUiTypes(TypeRegistry::Global()); }
};

TEST_F(UiLookTest, LookFieldsReadFromASceneFile) {
  Scene& s = Load(R"([
    {"name": "Start", "components": [
      {"type": "Image", "fields": {"color": [1, 0.8, 0.2, 1], "shape": "rounded", "cornerRadius": 40}},
      {"type": "Button", "fields": {"color": [0, 0.5, 1, 1], "shape": "circle", "text": "GO", "fontSize": 60,
                                    "alignment": "center", "textColor": [0, 0, 0, 1]}},
      {"type": "Slider", "fields": {"color": [0, 1, 0, 1], "backgroundColor": [0, 0, 0, 0.5], "shape": "rect"}},
      {"type": "RawImage", "fields": {"shape": "circle"}}]},
    {"name": "Label", "components": [{"type": "Text", "fields": {"text": "LEFT", "alignment": "left"}}]},
    {"name": "Right", "components": [{"type": "Text", "fields": {"alignment": "right"}}]}
  ])");
  SceneObject& start = *s.roots()[0];
  // Four components share this object and several have a field of the same name, so each must
  // receive its own: the Button's shape is a circle while the Image's is rounded.
  auto* image = start.GetComponent<Image>();
  EXPECT_EQ(image->shape, UiShape::Rounded);
  EXPECT_FLOAT_EQ(image->cornerRadius, 40);
  auto* button = start.GetComponent<Button>();
  EXPECT_EQ(button->color, (Color{0, 0.5f, 1, 1}));
  EXPECT_EQ(button->shape, UiShape::Circle);
  EXPECT_EQ(button->text, "GO");
  EXPECT_EQ(button->fontSize, 60);
  // The file gives only the horizontal side; the vertical placement comes out as the middle for
  // left, center and right alike.
  EXPECT_EQ(button->alignment, TextAlignment::MiddleCenter);
  EXPECT_EQ(button->textColor, (Color{0, 0, 0, 1}));
  auto* slider = start.GetComponent<Slider>();
  EXPECT_EQ(slider->backgroundColor, (Color{0, 0, 0, 0.5f}));
  EXPECT_EQ(slider->shape, UiShape::Rect);
  EXPECT_EQ(start.GetComponent<RawImage>()->shape, UiShape::Circle);
  EXPECT_EQ(s.roots()[1]->GetComponent<Text>()->alignment, TextAlignment::MiddleLeft);
  EXPECT_EQ(s.roots()[2]->GetComponent<Text>()->alignment, TextAlignment::MiddleRight);
  // A button without a colour of its own draws nothing (its Image does).
  EXPECT_EQ(Button().color.a, 0);
}

// An unknown word must fail the load instead of falling back to a default. These objects have no
// name, and the error must still be about the bad field.
TEST_F(UiLookTest, UnknownShapeOrAlignmentNamesItsPath) {
  std::string error = LoadError(R"([{"components": [{"type": "Image", "fields": {"shape": "star"}}]}])");
  EXPECT_NE(error.find("/objects/0/components/0/fields/shape"), std::string::npos) << error;
  error = LoadError(R"([{"components": [{"type": "Text", "fields": {"alignment": "justify"}}]}])");
  EXPECT_NE(error.find("/objects/0/components/0/fields/alignment"), std::string::npos) << error;
}

TEST_F(UiLookTest, DrawnIconsAndAnIconRowReadFromASceneFile) {
  Scene& s = Load(R"([
    {"name": "Coin", "components": [{"type": "Image", "fields": {"shape": "coin"}}]},
    {"name": "Hand", "components": [{"type": "Image", "fields": {"shape": "hand"}}]},
    {"name": "Enemies", "components": [{"type": "IconRow", "fields": {"count": 3, "lit": 1, "shape": "person",
      "color": [1, 0, 0, 1], "restColor": [0, 0, 1, 1], "iconSize": 40, "spacing": 5}}]}
  ])");
  EXPECT_EQ(s.roots()[0]->GetComponent<Image>()->shape, UiShape::Coin);
  EXPECT_EQ(s.roots()[1]->GetComponent<Image>()->shape, UiShape::Hand);
  auto* row = s.roots()[2]->GetComponent<IconRow>();
  // Stops the test here if the row is missing, since the lines below dereference it.
  ASSERT_NE(row, nullptr);
  EXPECT_EQ(row->shape, UiShape::Person);
  EXPECT_EQ(row->count, 3);
  EXPECT_EQ(row->lit, 1);
  EXPECT_EQ(row->restColor, (Color{0, 0, 1, 1}));
  // A negative count is refused while loading, with its path, so it is not silently turned into an
  // empty row.
  std::string error = LoadError(R"([{"components": [{"type": "IconRow", "fields": {"count": -1}}]}])");
  EXPECT_NE(error.find("/objects/0/components/0/fields/count"), std::string::npos) << error;
}

TEST(IconRowTest, DrawsOnlyTheIconsThatFitItsWidth) {
  // The result is the smaller of the wanted count and what the width holds. No gap follows the
  // last icon, so 4 icons need 50 * 4 - 10 = 190: a width of 190 shows 4 of 5, and 189 drops to 3.
  // A single icon needs exactly 40, so 39 shows none. With 200 there is room for 4, but only the 3
  // wanted are counted.
  struct Case {
    int count;
    float width;
    int fitting;
  };
  // Icons of 40 with 10 between them: n icons need 50 n - 10.
  for (const Case& c : {Case{3, 200, 3}, Case{5, 190, 4}, Case{5, 189, 3}, Case{0, 500, 0}, Case{2, 39, 0}, Case{1, 40, 1}}) {
    // Built on its own, without a world or an object, since Fitting is given the width and needs
    // only the fields set here.
    IconRow row;
    row.count = c.count;
    row.iconSize = 40;
    row.spacing = 10;
    EXPECT_EQ(row.Fitting(c.width), c.fitting) << c.count << " icons in " << c.width;
  }
}

}  // namespace
}  // namespace rd
