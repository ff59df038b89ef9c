#pragma once
// Assets: objects shared by reference between scenes (settings, the saved record). One
// instance per asset file for the whole run; changes made while playing last until quit.

#include "platform/core/object.h"

namespace rd {

class Asset : public Object {
 public:
  ~Asset() override = default;
};

}  // namespace rd
