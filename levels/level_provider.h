#pragma once
// The game flow's entry to the sectors of the loaded level (a main-scene component).

#include "levels/save_data.h"
#include "platform/core/component.h"

namespace rd {

class LevelSectorsProvider;

class LevelProvider : public Behaviour {
 public:
  template <class F>
  static void Describe(F& f) {
    f.Field("_saveData", &LevelProvider::_saveData);
  }

  // Finds the LevelSectorsProvider of the loaded scenes and sets its sectors up with the
  // saved record. Throws MissingReference when the level has none.
  void Setup();

  // The saved record's level.
  int Level() const;
  // The 1-based position of the sector being played: completed sectors plus one.
  int Step() const;
  class LevelSectorsProvider* LevelSectorsProvider() const { return _levelSectorsProvider.get(); }

 private:
  Ref<SaveData> _saveData;
  Ref<class LevelSectorsProvider> _levelSectorsProvider;
};

}  // namespace rd
