/*
 * Tells a renderer's private material copy from a shared one by comparing SharedMaterial with
 * own_, since SharedMaterial is what gets drawn whichever of them it names.
 */
#include "platform/render/MeshRenderer.h"

namespace bh {

Material* MeshRenderer::GetMaterial() {
    if (own_ && SharedMaterial == own_.get()) return own_.get();
    if (Material* shared = SharedMaterial.Get())
        own_ = shared->MakeInstance();
    else
        own_ = std::make_shared<Material>("Default (Instance)");
    SharedMaterial = own_.get();
    return own_.get();
}

void MeshRenderer::SetSharedMaterial(Handle<Material> material) {
    SharedMaterial = material;
    if (own_ && material != own_.get()) own_.reset();
}

}  // namespace bh
