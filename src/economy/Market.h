#pragma once
// A market: bricks become money, one money per brick. The player sells by standing in its
// trigger volume at a quickening pace; each sale sends one brick along a path into the market,
// where it turns into a coin effect. A rival sells its whole load at once.

#include <tuple>
#include <vector>

#include "platform/core/Component.h"
#include "platform/core/GameObject.h"
#include "platform/render/MeshRenderer.h"

#include "game/GameServices.h"
#include "game/PlotContent.h"
#include "game/RivalEconomy.h"

namespace bh {

class Market : public Behaviour<Market>, public PlotContent, public RivalService {
  public:
    // ---- editor-set ----
    Handle<GameObject> Selling_Point;
    Handle<GameObject> Order_Point;
    Handle<GameObject> Coins_Point;
    std::vector<Handle<GameObject>> ListOrder_Point;
    Handle<GameObject> Cartridge;
    std::vector<Handle<MeshRenderer>> Meshes;
    bool Path = true;  // curved path through the waypoints; false: straight
    Handle<GameObject> Logo;

    // ---- state ----
    std::vector<Vec3> Brick_Path;
    std::vector<Handle<GameObject>> ListChargeBricks;
    Handle<GameObject> Seller;
    bool InArea = false;
    int OnePercentBricks = 1;
    float Timer = 0.25f;
    float Rate = 0;
    bool ChargeOrder = false;
    bool CompetitorsEnter = false;

    static constexpr auto Fields() {
        return std::tuple{Field{"Selling_Point", &Market::Selling_Point},
                          Field{"Order_Point", &Market::Order_Point},
                          Field{"Coins_Point", &Market::Coins_Point},
                          Field{"ListOrder_Point", &Market::ListOrder_Point},
                          Field{"Cartridge", &Market::Cartridge},
                          Field{"Meshes", &Market::Meshes},
                          Field{"Path", &Market::Path},
                          Field{"Logo", &Market::Logo}};
    }

    void Start() override;
    void Update() override;
    void OnTriggerEnter(Collider& other) override;
    void OnTriggerExit(Collider& other) override;

    // Recolours in the owner's colour (the island changed hands).
    void OwnerChange();
    void OnPlotOwnerChange() override { OwnerChange(); }
    // One sale to the player standing in the market.
    void Sell();
    // A rival on its way here sells its whole load at once, stops and plans its next step.
    void ServeRival(GameObject& Rival) override;

  private:
    void Deliver();
    GameServicesRef game_;
};

}  // namespace bh
