#include "world/GameComponents.h"

#include "platform/content/ComponentRegistry.h"

#include "economy/Character.h"
#include "economy/Ground.h"
#include "economy/Market.h"
#include "economy/Stone.h"
#include "rewards/RewardModel.h"
#include "rivals/Competitors.h"
#include "shell/AdManager.h"
#include "war/Boss.h"
#include "war/Prison.h"
#include "world/MainGame.h"
#include "war/Bridge.h"
#include "world/Collect.h"
#include "world/Island.h"
#include "world/MapGenerator.h"
#include "world/common/GameLayers.h"

namespace bh {

void RegisterGameComponents(ComponentRegistry& registry) {
    RegisterEngineComponents(registry);
    GameLayers::Register();
    // world
    registry.Register<Island>("Island");
    registry.Register<MapGenerator>("MapGenerator");
    registry.Register<MainGame>("MainGame");
    registry.Register<Collect>("Collect");
    // economy
    registry.Register<Ground>("Ground");
    registry.Register<Character>("Character");
    registry.Register<PlayerController>("PlayerController");
    registry.Register<Stone>("Stone");
    registry.Register<Rock>("Rock");
    registry.Register<Market>("Market");
    registry.Register<DetectCadre>("DetectCadre");
    // rivals
    registry.Register<Competitors>("Competitors");
    // war
    registry.Register<Bridge>("Bridge");
    registry.Register<Boss>("Boss");
    registry.Register<Prison>("Prison");
    // rewards
    registry.Register<RewardModel>("RewardModel");
    // shell
    registry.Register<AdManager>("AdManager");
}

}  // namespace bh
