/*
 * Passes a component's requests on to its owner and the owner's scene, where the clock, the random
 * streams and the scheduler are reached. The accessors and scheduling calls dereference the owner
 * unchecked, so they need an attached component. Calls by name go through TryCallByName, which
 * Behaviour answers from the class's operations table.
 */
#include "platform/core/Component.h"

#include <cstdlib>

#include <cxxabi.h>

#include "platform/core/Log.h"
#include "platform/core/Scene.h"

namespace bh {

Transform& Component::transform() const { return owner_->transform(); }
Scene& Component::scene() const { return owner_->scene(); }
const Clock& Component::Time() const { return owner_->scene().time(); }
Random& Component::Rand() const { return owner_->scene().random(); }
Random& Component::OwnRandom() const { return owner_->scene().Stream(owner_->name()); }

bool Component::isActiveAndEnabled() const { return enabled_ && owner_ && owner_->activeInHierarchy(); }

void Component::SetEnabled(bool enabled) {
    if (enabled_ == enabled) return;
    enabled_ = enabled;
    // The flag is already stored; with no owner, before Awake, under an inactive object or during
    // teardown, the scene is not told.
    if (!owner_ || !owner_->activeInHierarchy() || !awoken_ || owner_->destroyed_) return;
    if (enabled)
        scene().Enable(*this);
    else
        scene().Disable(*this);
}

RoutineId Component::StartRoutine(Routine routine) {
    return scene().scheduler().Start(*this, std::move(routine));
}
void Component::StopRoutine(RoutineId id) { scene().scheduler().Stop(id); }
void Component::StopAllRoutines() { scene().scheduler().StopAll(*this); }
void Component::Invoke(std::string name, float delay) {
    scene().scheduler().Invoke(*this, std::move(name), delay);
}
void Component::InvokeRepeating(std::string name, float delay, float rate) {
    // A rate of zero or less becomes 0.0001, so the repeat interval stays positive.
    scene().scheduler().Invoke(*this, std::move(name), delay, rate > 0 ? rate : 0.0001f);
}
void Component::CancelInvoke() { scene().scheduler().CancelInvoke(*this); }
void Component::CancelInvoke(std::string_view name) { scene().scheduler().CancelInvoke(*this, name); }
bool Component::IsInvoking(std::string_view name) const {
    return scene().scheduler().IsInvoking(*this, name);
}

void Component::CallByName(std::string_view name) {
    if (TryCallByName(name)) return;
    std::string type = TypeName();
    // The key joins type and name, so each unknown pair gets its own single warning.
    log::Once("call:" + type + ":" + std::string(name), log::Level::Warning,
              type + " has no operation named \"" + std::string(name) + "\"; the call was ignored");
}

std::string Component::TypeName() const { return detail::Demangle(typeid(*this).name()); }

std::string detail::Demangle(const char* name) {
    int status = 0;
    char* d = abi::__cxa_demangle(name, nullptr, nullptr, &status);
    std::string out = status == 0 && d ? d : name;
    // The demangler allocates its result with malloc, so it is freed here, after the copy; freeing
    // null is harmless.
    std::free(d);
    // Only a leading prefix goes: "bh::Camera" becomes "Camera".
    if (out.rfind("bh::", 0) == 0) out.erase(0, 4);
    return out;
}

}  // namespace bh
