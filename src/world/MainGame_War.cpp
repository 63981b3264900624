// MainGame: the war's content and its services. The war itself, from the soldiers at the doors
// to the result panel and its replay, is the war flow's (war/WarFlow.cpp); the controller makes
// it when it is created, hands it the fields it shows, and passes the game's war services on.

#include "platform/core/Scene.h"

#include "war/WarFlow.h"
#include "world/MainGame.h"

namespace bh {

void MainGame::ManageWarFlow() {
    WarFlow& war = gameObject().AddComponent<WarFlow>();
    war.Content = WarContent{.Soldiers = Soldiers,
                             .Panel_Fight = Panel_Fight,
                             .IMG_HatEnemy = IMG_HatEnemy,
                             .ClothFighter_01 = ClothFighter_01,
                             .ClothFighter_02 = ClothFighter_02,
                             .VS_01 = VS_01,
                             .VS_02 = VS_02,
                             .Soldiers_IconFight_01 = Soldiers_IconFight_01,
                             .Soldiers_IconFight_02 = Soldiers_IconFight_02,
                             .Text_FightSoldiers_01 = Text_FightSoldiers_01,
                             .Text_FightSoldiers_02 = Text_FightSoldiers_02,
                             .Soldiers_Icon_Opponent = Soldiers_Icon_Opponent,
                             .Bar_EnemySoldiers = Bar_EnemySoldiers,
                             .PanelYouWin = PanelYouWin,
                             .PanelYouLose = PanelYouLose,
                             .Clip_FootSteps = Clip_FootSteps,
                             .NameWorld = Level().NameWorld};
    War = &war;
}

void MainGame::StartWar(GameObject*) {
    if (WarFlow* war = War.Get()) war->ManageWarArrangement();
}

void MainGame::FinishedWar(std::string_view Result) {
    if (WarFlow* war = War.Get()) war->FinishedWar(Result);
}

GameObject* MainGame::OccupiedIsland() const {
    const WarFlow* war = War.Get();
    return war ? war->OccupiedIsland() : nullptr;
}

}  // namespace bh
