#pragma once
// The tutorial director as the camera sees it: once a guide framing reaches its point, the
// tutorial shows the step's panels.

namespace bh {

class TutorialPanels {
  public:
    virtual ~TutorialPanels() = default;
    virtual void ShowPanels() = 0;
};

}  // namespace bh
