#pragma once
// Each frame, points the connection line from the player to the nearest live target, ending
// _offset short of it; hides it when there is none, while switched off, and while inactive.
// A constant-distance dash stops after its fixed length: a target farther than that plus
// `_reachSlack` (the player's and the target's trigger reach) is shown out of reach.

#include "platform/core/component.h"
#include "platform/core/describe.h"

namespace rd {

class ConnectionLine;
class DashBehaviour;

class DrawNearObjectConnection : public Behaviour {
 public:
  template <class F>
  static void Describe(F& f) {
    f.Field("_enemyLineConnection", &DrawNearObjectConnection::_enemyLineConnection);
    f.Field("_dashBehaviour", &DrawNearObjectConnection::_dashBehaviour);
    f.Field("_offset", &DrawNearObjectConnection::_offset);
    f.Field(Within("_reachSlack", 0, 100), &DrawNearObjectConnection::_reachSlack);
  }

  void OnFrame() override;
  void OnDeactivate() override;

  void DisableLines();
  void EnableLines();
  bool linesDisabled() const { return _linesIsDisabled; }

 private:
  void SetLineShown(bool shown);

  Ref<ConnectionLine> _enemyLineConnection;
  Ref<DashBehaviour> _dashBehaviour;
  float _offset = 0.8f;
  float _reachSlack = 1;
  bool _linesIsDisabled = false;
};

}  // namespace rd
