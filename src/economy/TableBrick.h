#pragma once
// A brick table: the warehouse on a TableBrick plot. Freed workers unload their bricks on it; the
// player empties it by standing at it (the overflow beyond its places at once, then one brick a
// Timer). Its stock is stored under its ground's name and shown on its label ("1.5k / 2k"); its
// brick places always show min(stock, places).

#include <string>
#include <tuple>
#include <vector>

#include "platform/core/Component.h"
#include "platform/core/GameObject.h"
#include "platform/render/MeshRenderer.h"

#include "game/GameServices.h"
#include "game/PlotContent.h"
#include "game/Workers.h"

namespace bh {

class TableBrick : public Behaviour<TableBrick>, public PlotContent, public BrickStock {
  public:
    // ---- set by its ground ----
    std::string Name;
    // ---- stored ----
    int LengthBrick = 0;  // "LengthTableBricks" + Name
    // ---- editor-set ----
    int MaxStorage = 2000;
    std::vector<Handle<GameObject>> ListBricks;  // the brick places, in filling order
    Handle<GameObject> Discharge_Point;          // where workers unload
    std::vector<Handle<MeshRenderer>> Meshes;    // painted in the owner's colour
    Handle<GameObject> Text_Stock;               // the label (a Text)

    static constexpr auto Fields() {
        return std::tuple{Field{"MaxStorage", &TableBrick::MaxStorage},
                          Field{"ListBricks", &TableBrick::ListBricks},
                          Field{"Discharge_Point", &TableBrick::Discharge_Point},
                          Field{"Meshes", &TableBrick::Meshes}, Field{"Text_Stock", &TableBrick::Text_Stock}};
    }

    // Set-up by its ground: the stored stock, its places, its colours and its label.
    void OnPlotStart(const std::string& GroundName, Handle<GameObject> Island) override;
    void OnPlotOwnerChange() override { OwnerChange(); }
    void OwnerChange();

    // One pick-up by Object; only the player's commander takes. The stock beyond the places goes
    // at once ("+N"); otherwise one brick. Returns the bricks handed over.
    int DischargeBricks(GameObject& Object);

    // ---- what the workers see (BrickStock) ----
    int Stock() const override { return LengthBrick; }
    int Capacity() const override { return MaxStorage; }
    int Places() const override { return static_cast<int>(ListBricks.size()); }
    int PlacesShown() const override { return shown_; }
    GameObject* DischargePoint() override;
    int ChargeBricks(GameObject& Object, int Value) override;

  private:
    // After every change of the stock: the places show min(stock, places), it is stored and the
    // label follows.
    void Changed();
    GameServicesRef game_;
    int shown_ = 0;
};

}  // namespace bh
