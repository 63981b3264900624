#pragma once
// The structure the game reads of every commander and worker template, as the content tools build
// it: the brick stack's slots are its holder's children in order (ListBrick[i] is child i), as
// many as it shows, the holder hangs under the follow anchor, the skin (SMR) is set, the gear and
// anchors lie inside the figure, the player's outline is off until a shelter switches it on, and
// every building site's brick has the piece that drops into place as its first child. `level
// check` and every level load refuse a template that breaks it, naming the template and the part.

#include <string>
#include <vector>

namespace bh {

class GameObject;
class MainGame;

// The problems of one commander or worker template (one line each); none for a sound one, or for
// an object that carries no commander or worker.
std::vector<std::string> CheckCarrierTemplate(GameObject& tpl);
// Every template the level's controller and its prisons make commanders and workers from, and
// every building site's bricks.
std::vector<std::string> CheckTemplates(const MainGame& game);

}  // namespace bh
