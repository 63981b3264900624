/*
 * Fades the light's alpha up and down while the alert is on, writing it to the light's material.
 */
#include "vehicles/LandMine.h"

#include "platform/render/Material.h"

namespace bh {

void LandMine::Update() {
    if (!Alert_Signal) return;
    // Between the thresholds rising_ keeps its value, so the fade holds its direction.
    if (Transparency <= 0.1f)
        rising_ = true;
    else if (Transparency >= 0.99f)
        rising_ = false;
    Transparency = MoveTowardsF(Transparency, rising_ ? 1.0f : 0.0f, 2 * Time().deltaTime());
    Signal_Color.a = Transparency;
    if (MeshRenderer* light = Signal.Get())
        if (Material* m = light->GetMaterial()) m->Color = Signal_Color;
}

}  // namespace bh
