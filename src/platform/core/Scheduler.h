#pragma once
// One scheduler for timed routines and delayed named calls, keyed by owner handle and
// serviced at fixed points of the frame (see app/Frame.cpp).

#include <coroutine>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/core/Handle.h"
#include "platform/time/Time.h"

namespace bh {

class Component;
class Routine;
namespace detail {
struct RoutineState;
}

struct RoutineId {
    uint64_t value = 0;
    explicit operator bool() const { return value != 0; }
    bool operator==(const RoutineId&) const = default;
};

class Scheduler {
  public:
    // Out of line, as the destructor is: the routines' state is complete only in Scheduler.cpp.
    explicit Scheduler(const Clock& clock);
    ~Scheduler();
    Scheduler(const Scheduler&) = delete;
    Scheduler& operator=(const Scheduler&) = delete;

    double Now() const { return clock_.Now(); }
    int64_t FrameCount() const { return clock_.frameCount(); }
    int64_t FixedStepCount() const { return clock_.fixedStepCount(); }

    // Routines. Start runs the routine at once up to its first wait.
    RoutineId Start(Component& owner, Routine routine);
    void Stop(RoutineId id);
    void StopAll(const Component& owner);
    void StopAllOfObject(uint32_t objectSlot);
    bool IsRunning(RoutineId id) const;
    size_t RunningCount() const;

    // Delayed named calls. `repeat` > 0 calls again every `repeat` seconds until cancelled.
    void Invoke(Component& owner, std::string name, float delay, float repeat = 0);
    void CancelInvoke(const Component& owner);
    void CancelInvoke(const Component& owner, std::string_view name);
    bool IsInvoking(const Component& owner, std::string_view name) const;

    // Frame points.
    void ResumeFixedStepWaiters();
    void RunDue();  // routines due this frame, then delayed calls due this frame

  private:
    struct Entry {
        uint64_t id = 0;
        Handle<Component> owner;
        uint32_t objectSlot = 0;
        std::unique_ptr<detail::RoutineState> state;
        std::coroutine_handle<> top;
        bool dead = false;
    };
    struct Call {
        Handle<Component> owner;
        uint32_t objectSlot = 0;
        std::string name;
        double due = 0;
        float repeat = 0;
        bool dead = false;
    };
    void Resume(Entry& e);
    void Sweep();
    bool Due(const detail::RoutineState& s) const;

    const Clock& clock_;
    std::vector<std::unique_ptr<Entry>> routines_;
    std::vector<Call> calls_;
    uint64_t nextId_ = 1;
    int resuming_ = 0;
    bool needsSweep_ = false;
};

}  // namespace bh
