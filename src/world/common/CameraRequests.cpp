/*
 * Keeps one reference to the camera director in a scene service entry, where lookups read it;
 * providing again replaces the stored reference.
 */
#include "world/common/CameraRequests.h"

#include "platform/core/Scene.h"

namespace bh {

namespace {
struct CameraRequestsEntry : SceneService {
    CameraRequestsRef ref;
};
}  // namespace

CameraRequests* CameraRequestsRef::Get(const Scene& scene) {
    // Looks up only while the held reference reads as null, so one used too early can still fill
    // in later.
    if (!Get()) *this = FindCameraRequests(scene);
    return Get();
}

void ProvideCameraRequests(Scene& scene, Component& owner, CameraRequests& api) {
    auto* entry = scene.FindService<CameraRequestsEntry>();
    if (!entry) entry = &scene.AddService<CameraRequestsEntry>();
    entry->ref = CameraRequestsRef(owner, &api);
}

CameraRequestsRef FindCameraRequests(const Scene& scene) {
    auto* entry = scene.FindService<CameraRequestsEntry>();
    return entry ? entry->ref : CameraRequestsRef{};
}

}  // namespace bh
