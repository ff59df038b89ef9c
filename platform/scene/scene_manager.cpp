/*
 * Turns scene requests made at any point in a frame into world changes made at its end. Load calls
 * have Content build the scene at once, so errors reach the caller, and queue the result in Impl;
 * the EndOfFrame hook then carries out the replacement, marks unloads done and places additive
 * scenes, in that order. StartWith skips the queue and places its scene immediately. Calls into
 * Content go through Guard, which records the first ContentError.
 */
#include "platform/scene/scene_manager.h"

#include <algorithm>
#include <map>
#include <optional>

#include "platform/core/world.h"
#include "platform/scene/content.h"

namespace rd {

struct SceneManager::Impl {
  World& world;
  uint64_t hook = 0;
  struct Load {
    std::unique_ptr<LoadedScene> scene;
    int buildIndex;
    std::shared_ptr<SceneOperation> op;
  };
  std::vector<Load> loads;
  std::vector<std::shared_ptr<SceneOperation>> unloads;
  std::optional<Load> replace;
  // Templates live as long as the scene they came with.
  std::map<const Scene*, std::vector<std::unique_ptr<SceneObject>>> templates;

  std::optional<std::string> firstError;

  explicit Impl(World& w) : world(w) {}

  // Runs `f`, keeping the message of a ContentError it throws before passing it on.
  template <class F>
  auto Guard(F&& f) -> decltype(f()) {
    try {
      return f();
    } catch (const ContentError& e) {
      if (!firstError) firstError = e.what();
      throw;
    }
  }

  Content& content() { return world.Service<Content>(); }

  Scene& Place(Load& l) {
    Scene& s = world.CreateScene(l.scene->name, l.buildIndex);
    // Stored before any root is added, so the templates already have their owner when objects
    // activate. Moving the vector moves only the owning pointers; the template objects keep their
    // addresses.
    templates[&s] = std::move(l.scene->templates);
    for (auto& root : l.scene->roots) world.AddRoot(std::move(root), &s);
    if (l.op) l.op->done_ = true;
    return s;
  }

  void DropTemplatesOfGoneScenes() {
    for (auto it = templates.begin(); it != templates.end();) {
      const auto& sc = world.scenes();
      bool present = std::any_of(sc.begin(), sc.end(), [&](auto& p) { return p.get() == it->first; });
      it = present ? std::next(it) : templates.erase(it);
    }
  }

  // Unloads every scene, then places `l` as the only one and makes it active.
  Scene& Replace(Load& l) {
    for (auto& s : world.scenes()) world.UnloadScene(s.get());
    // The sweep below goes by what world.scenes() still lists, so the old scenes must be finished
    // off first.
    world.FinishDestruction();
    DropTemplatesOfGoneScenes();
    Scene& s = Place(l);
    world.SetActiveScene(&s);
    return s;
  }

  void EndOfFrame() {
    if (replace) {
      // Taken out and reset before placing, so a LoadScene called while the new objects activate
      // is kept for the next end of frame.
      Load l = std::move(*replace);
      replace.reset();
      Replace(l);
    }
    for (auto& op : unloads) op->done_ = true;
    unloads.clear();
    DropTemplatesOfGoneScenes();
    // Additive loads come last, so one asked for in the same frame as a replacement lands beside
    // the new scene instead of being unloaded with the old ones. The list is moved out first: a
    // load requested during Place joins the emptied list rather than growing the vector being
    // looped over.
    std::vector<Load> now = std::move(loads);
    loads.clear();
    for (auto& l : now) Place(l);
  }
};

SceneManager::SceneManager(World& world) : impl_(std::make_unique<Impl>(world)) {
  impl_->hook = world.AddHook(Phase::EndOfFrame, [this] { impl_->EndOfFrame(); });
}

// The hook's lambda holds `this`, so it must be gone before impl_ is.
SceneManager::~SceneManager() { impl_->world.RemoveHook(impl_->hook); }

std::shared_ptr<SceneOperation> SceneManager::LoadSceneAdditiveAsync(int buildIndex) {
  return impl_->Guard([&] {
    auto op = std::make_shared<SceneOperation>();
    impl_->loads.push_back(Impl::Load{impl_->content().LoadScene(buildIndex), buildIndex, op});
    return op;
  });
}

std::shared_ptr<SceneOperation> SceneManager::UnloadSceneAsync(int buildIndex) {
  return impl_->Guard([&] {
    for (auto& s : impl_->world.scenes()) {
      // Scenes already unloading are passed over: with build index 3 loaded twice and the first
      // copy unloading, the call takes the second.
      if (s->buildIndex() == buildIndex && !s->unloading()) {
        impl_->world.UnloadScene(s.get());
        auto op = std::make_shared<SceneOperation>();
        impl_->unloads.push_back(op);
        return op;
      }
    }
    throw ContentError("cannot unload scene with build index " + std::to_string(buildIndex) + ": it is not loaded");
  });
}

void SceneManager::LoadScene(int buildIndex) {
  // The scene is built before the assignment, so a throw leaves an earlier pending replacement in
  // place; otherwise the last call in a frame wins.
  impl_->Guard([&] { impl_->replace = Impl::Load{impl_->content().LoadScene(buildIndex), buildIndex, nullptr}; });
}

void SceneManager::LoadScene(const std::string& name) {
  const int index = impl_->Guard([&] {
    const int i = impl_->content().BuildIndexOf(name);
    if (i < 0) throw ContentError("no scene named \"" + name + "\" in the build list");
    return i;
  });
  LoadScene(index);
}

bool SceneManager::replacing() const { return impl_->replace.has_value(); }

Scene& SceneManager::StartWith(int buildIndex) {
  Impl::Load l = impl_->Guard([&] { return Impl::Load{impl_->content().LoadScene(buildIndex), buildIndex, nullptr}; });
  Scene& s = impl_->Replace(l);
  // Placed outside a frame: settle what its objects destroyed while being placed now, as the
  // end of a frame would, so none of them reaches the first frame's callbacks.
  impl_->world.FinishDestruction();
  return s;
}

int SceneManager::sceneCount() const { return static_cast<int>(impl_->world.scenes().size()); }

Scene* SceneManager::GetSceneAt(int position) const {
  return impl_->Guard([&] {
    const auto& sc = impl_->world.scenes();
    if (position < 0 || position >= static_cast<int>(sc.size()))
      throw ContentError("no loaded scene at position " + std::to_string(position) + " (" + std::to_string(sc.size()) +
                         " loaded)");
    return sc[static_cast<size_t>(position)].get();
  });
}

Scene* SceneManager::GetActiveScene() const { return impl_->world.activeScene(); }

bool SceneManager::SetActiveScene(Scene* scene) {
  // Null leaves the active scene as it was.
  if (!scene) return false;
  impl_->world.SetActiveScene(scene);
  return true;
}

int SceneManager::BuildIndexOf(const std::string& name) const {
  return impl_->Guard([&] { return impl_->content().BuildIndexOf(name); });
}
int SceneManager::buildSceneCount() const {
  return impl_->Guard([&] { return impl_->content().sceneCount(); });
}

const std::optional<std::string>& SceneManager::firstContentError() const { return impl_->firstError; }

void SceneManager::KeepContentError(const std::string& message) {
  if (!impl_->firstError) impl_->firstError = message;
}

}  // namespace rd
