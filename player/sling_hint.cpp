#include "player/sling_hint.h"

#include "platform/core/scene.h"
#include "platform/core/scene_object.h"
#include "platform/core/world.h"
#include "platform/scene/scene_manager.h"
#include "platform/ui/text.h"

namespace rd {

void SlingHint::OnActivate() {
  std::vector<Text*> texts;
  // The hint sits on a panel that is closed while the level loads.
  for (const auto& scene : world().scenes())
    for (const auto& root : scene->roots()) root->GetComponentsInChildren(texts, /*includeInactive=*/true);
  for (Text* text : texts) {
    if (text->object().name() != _hintName) continue;
    replaced_.push_back({Ref<Text>(text), text->text});
    text->text = _text;
  }
  if (started_) ReportMissingText();
}

void SlingHint::OnFirstFrame() {
  started_ = true;
  // A scene that is being replaced is never played, so its hint is never read.
  if (!world().Service<SceneManager>().replacing()) ReportMissingText();
}

void SlingHint::ReportMissingText() {
  if (replaced_.empty()) errors_.Report(*this, 0, "no text named '" + _hintName + "' to show the sling's hint in");
}

void SlingHint::OnDeactivate() {
  for (Replaced& r : replaced_)
    if (Text* text = r.text.get()) text->text = r.words;
  replaced_.clear();
}

}  // namespace rd
