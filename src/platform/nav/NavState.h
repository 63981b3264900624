#pragma once
// The service's runtime state inside a navigation component (agent, obstacle, surface): a copy
// of the component (a cloned template) starts with a fresh state, and Reset gives one back.

namespace bh::detail {

template <class State>
struct FreshOnCopy : State {
    FreshOnCopy() = default;
    FreshOnCopy(const FreshOnCopy&) : State() {}
    FreshOnCopy& operator=(const FreshOnCopy&) { return *this; }
    void Reset() { static_cast<State&>(*this) = State{}; }
};

}  // namespace bh::detail
