// MainGame: the HUD counters, floating texts and named sounds.
#include "platform/audio/Audio.h"
#include "platform/core/Scene.h"
#include "platform/ui/FloatingText.h"
#include "platform/ui/Widgets.h"
#include "world/HudText.h"
#include "world/MainGame.h"

namespace bh {

namespace {
void SetLabel(Handle<GameObject> label, const std::optional<std::string>& text) {
    if (!text) return;
    if (GameObject* o = label.Get())
        if (auto* t = o->GetComponent<Text>()) t->Value = *text;
}
}  // namespace

void MainGame::UpdateMoney(float Value) { SetLabel(Text_Money, AbbreviateCounter(Value)); }
void MainGame::UpdateBricks(float Value) { SetLabel(Text_Bricks, AbbreviateCounter(Value)); }
void MainGame::UpdateSoldiers(float Value) { SetLabel(Text_Soldiers, AbbreviateCounter(Value)); }
void MainGame::UpdateEnemySoldiers(float Value) { SetLabel(Text_EnemySoldiers, AbbreviateCounter(Value)); }
void MainGame::UpdateDiamonds(float Value) { SetLabel(Text_Diamonds, DiamondText(Value)); }

void MainGame::ManageFX_Text(const std::string&, Color, Handle<GameObject>, Vec3, Vec2) {}

void MainGame::ManageSound(AudioSource* source, const std::string& ClipName) {
    if (source && !ClipName.empty()) source->PlayOneShot(ClipName);
}

void MainGame::CollectEffect(const std::string&, const std::string&, Vec3, float, Color) {}

}  // namespace bh
