/*
 * Runs coroutines and delayed named calls on behalf of components. Start runs a routine at once to
 * its first wait and keeps it as an entry; later RunDue, or ResumeFixedStepWaiters for fixed-step
 * waits, checks the wait recorded in the entry's state and resumes it. Stopping or finishing only
 * marks an entry dead, and Sweep destroys the coroutine frame once no routine is on the call
 * stack. Delayed calls are marked dead in the same way and leave the list at the end of RunDue.
 */
#include "platform/core/Scheduler.h"

#include <algorithm>

#include "platform/core/Component.h"
#include "platform/core/GameObject.h"
#include "platform/core/Log.h"
#include "platform/time/Routine.h"

namespace bh {

Scheduler::Scheduler(const Clock& clock) : clock_(clock) {}

Scheduler::~Scheduler() {
    // The frames go while their states still exist, since a routine's promise points into the
    // state its entry owns.
    for (auto& e : routines_)
        if (e->top) e->top.destroy();
}

// A refused routine (an empty one, or one whose owner is inactive) gives the zero id, which no
// entry has because ids start at 1.
RoutineId Scheduler::Start(Component& owner, Routine routine) {
    if (!routine.Valid()) return {};
    if (!owner.gameObject().activeInHierarchy()) {
        log::Once(
            "routine-inactive:" + owner.TypeName(), log::Level::Warning,
            owner.TypeName() + " tried to start a routine while its object is inactive; it was not started");
        return {};
    }
    auto e = std::make_unique<Entry>();
    e->id = nextId_++;
    e->owner = &owner;
    e->objectSlot = owner.gameObject().SlotIndex();
    e->state = std::make_unique<detail::RoutineState>();
    e->state->clock = &clock_;
    Routine::Handle h = routine.Release();
    h.promise().state = e->state.get();
    // Resume continues the leaf, while Sweep destroys the top; at the start both are the same
    // frame.
    e->top = h;
    e->state->leaf = h;
    RoutineId id{e->id};
    routines_.push_back(std::move(e));
    // The routine may itself call Start and make routines_ grow. The reference stays good because
    // entries live on the heap.
    Resume(*routines_.back());  // runs up to its first wait
    return id;
}

void Scheduler::Resume(Entry& e) {
    // The entry may be stopped from inside the routine (its owner deactivated, say); its frame
    // is then freed by Sweep, never while it runs.
    ++resuming_;
    e.state->wait = detail::WaitKind::None;
    e.state->leaf.resume();
    // A count rather than a flag, because Start called inside a routine nests a second Resume.
    --resuming_;
    if (e.state->wait == detail::WaitKind::Done) {
        e.dead = true;
        needsSweep_ = true;
    }
}

bool Scheduler::Due(const detail::RoutineState& s) const {
    switch (s.wait) {
        case detail::WaitKind::Seconds:
            // Never in the frame that started the wait, and tolerant of float rounding.
            return FrameCount() >= s.wakeFrame && Now() + 1e-6 >= s.wakeTime;
        case detail::WaitKind::Frame:
            return FrameCount() >= s.wakeFrame;
        case detail::WaitKind::Until:
            return FrameCount() >= s.wakeFrame && s.until && s.until();
        // Fixed-step waits end up here, so RunDue leaves them to ResumeFixedStepWaiters.
        default:
            return false;
    }
}

void Scheduler::RunDue() {
    // Routines first, in the order they were started; those started now wait for the next frame.
    size_t n = routines_.size();
    for (size_t i = 0; i < n; ++i) {
        Entry& e = *routines_[i];
        if (e.dead || !e.owner) {
            e.dead = true;
            needsSweep_ = true;
            continue;
        }
        if (Due(*e.state)) Resume(e);
    }
    // Then delayed calls. Calls added while running wait at least for the next frame.
    size_t m = calls_.size();
    double now = Now() + 1e-6;
    for (size_t i = 0; i < m; ++i) {
        if (calls_[i].dead) continue;
        Component* c = calls_[i].owner.Get();
        if (!c) {
            calls_[i].dead = true;
            continue;
        }
        if (calls_[i].due > now) continue;
        std::string name = calls_[i].name;
        // Rescheduled or retired before it runs, so a callback that cancels itself has the last
        // word. Adding to the old due time keeps the rhythm: with due 1.0 and repeat 0.5, a frame
        // at 1.7 calls once and sets due to 1.5, and the next frame calls again.
        if (calls_[i].repeat > 0)
            calls_[i].due += calls_[i].repeat;
        else
            calls_[i].dead = true;
        c->CallByName(name);  // may add calls: no reference into calls_ is held across it
    }
    std::erase_if(calls_, [](const Call& c) { return c.dead; });
    Sweep();
}

void Scheduler::ResumeFixedStepWaiters() {
    size_t n = routines_.size();
    for (size_t i = 0; i < n; ++i) {
        Entry& e = *routines_[i];
        if (e.dead || !e.owner) continue;
        if (e.state->wait == detail::WaitKind::FixedStep && FixedStepCount() >= e.state->wakeFixedStep)
            Resume(e);
    }
    Sweep();
}

void Scheduler::Sweep() {
    // While a routine runs, needsSweep_ stays set and a later call does the work.
    if (resuming_ || !needsSweep_) return;
    needsSweep_ = false;
    std::erase_if(routines_, [](const std::unique_ptr<Entry>& e) {
        if (!e->dead) return false;
        if (e->top) e->top.destroy();
        return true;
    });
}

void Scheduler::Stop(RoutineId id) {
    for (auto& e : routines_)
        if (e->id == id.value) {
            e->dead = true;
            needsSweep_ = true;
        }
    Sweep();
}

void Scheduler::StopAll(const Component& owner) {
    for (auto& e : routines_)
        if (e->owner.Get() == &owner) {
            e->dead = true;
            needsSweep_ = true;
        }
    Sweep();
}

// Matches by slot, so it covers the routines of all the object's components. Delayed calls are
// left alone.
void Scheduler::StopAllOfObject(uint32_t objectSlot) {
    for (auto& e : routines_)
        if (e->objectSlot == objectSlot) {
            e->dead = true;
            needsSweep_ = true;
        }
    Sweep();
}

bool Scheduler::IsRunning(RoutineId id) const {
    for (const auto& e : routines_)
        if (e->id == id.value) return !e->dead && e->owner;
    return false;
}

size_t Scheduler::RunningCount() const {
    return static_cast<size_t>(std::count_if(routines_.begin(), routines_.end(),
                                             [](const auto& e) { return !e->dead && e->owner; }));
}

void Scheduler::Invoke(Component& owner, std::string name, float delay, float repeat) {
    calls_.push_back(
        {&owner, owner.gameObject().SlotIndex(), std::move(name), Now() + std::max(0.0f, delay), repeat});
}

void Scheduler::CancelInvoke(const Component& owner) {
    // Only marked, because RunDue walks calls_ by index and erasing inside a callback would shift
    // the entries under it.
    for (auto& c : calls_)
        if (c.owner.Get() == &owner) c.dead = true;
}

void Scheduler::CancelInvoke(const Component& owner, std::string_view name) {
    for (auto& c : calls_)
        if (c.owner.Get() == &owner && c.name == name) c.dead = true;
}

bool Scheduler::IsInvoking(const Component& owner, std::string_view name) const {
    for (const auto& c : calls_)
        if (!c.dead && c.owner.Get() == &owner && c.name == name) return true;
    return false;
}

}  // namespace bh
