#pragma once
// Weak handles. Every scene object and component owns a slot in one process-wide table;
// destroying it bumps the slot's generation, so old handles read as gone instead of dangling.
//
// Equality is by what a handle reads as: two handles are equal when Get() gives the same
// pointer. So a handle to a gone object equals the null handle (Handle<T>{}), nullptr and any
// other gone handle, whatever each once pointed at; two handles to the same live object are
// equal; a handle equals a raw pointer to the object it reads as.
//
// Test a handle (`if (h)`, `h.Get()`) before going through it: `->` and `*` on a handle that reads
// null are programming errors, asserted (Assert.h) in debug and sanitizer builds.

#include <cstddef>
#include <cstdint>
#include <type_traits>
#include <vector>

#include "platform/core/Assert.h"

namespace bh {

class Object;

namespace detail {
struct Slot {
    Object* ptr = nullptr;
    uint32_t generation = 1;
};
// Slot 0 is never handed out: a handle with index 0 is the null handle.
std::vector<Slot>& Slots();
uint32_t AllocateSlot(Object* obj);
void ReleaseSlot(uint32_t index);
}  // namespace detail

// Base of everything a handle can point at. Not copyable by value: copies get a fresh slot.
class Object {
  public:
    Object() : slot_(detail::AllocateSlot(this)) {}
    Object(const Object&) : slot_(detail::AllocateSlot(this)) {}
    Object& operator=(const Object&) { return *this; }
    virtual ~Object() { detail::ReleaseSlot(slot_); }

    uint32_t SlotIndex() const { return slot_; }
    uint32_t Generation() const { return detail::Slots()[slot_].generation; }

  private:
    uint32_t slot_;
};

template <class T>
class Handle {
  public:
    Handle() = default;
    Handle(std::nullptr_t) {}
    Handle(T* p) {  // NOLINT: implicit on purpose, handles are taken from pointers everywhere
        if (p) {
            index_ = p->SlotIndex();
            generation_ = p->Generation();
        }
    }
    Handle(T& r) : Handle(&r) {}  // NOLINT
    template <class U>
    requires std::is_base_of_v<T, U> &&(!std::is_same_v<T, U>)Handle(const Handle<U>& o)
        : index_(o.RawIndex()), generation_(o.RawGeneration()) {}  // NOLINT

    T* Get() const {
        if (index_ == 0) return nullptr;
        const detail::Slot& s = detail::Slots()[index_];
        return s.generation == generation_ ? static_cast<T*>(s.ptr) : nullptr;
    }
    T* operator->() const { return Live(); }
    T& operator*() const { return *Live(); }
    explicit operator bool() const { return Get() != nullptr; }
    bool operator==(const Handle& o) const { return Get() == o.Get(); }
    bool operator==(std::nullptr_t) const { return Get() == nullptr; }
    bool operator==(const T* p) const { return Get() == p; }

    // For the clone remapper and diagnostics.
    uint32_t RawIndex() const { return index_; }
    uint32_t RawGeneration() const { return generation_; }
    static Handle FromRaw(uint32_t index, uint32_t generation) {
        Handle h;
        h.index_ = index;
        h.generation_ = generation;
        return h;
    }

  private:
    T* Live() const {
        T* p = Get();
        BH_ASSERT(p != nullptr,
                  "went through a handle to an object that is gone (or a null handle); test it first");
        return p;
    }
    uint32_t index_ = 0;
    uint32_t generation_ = 0;
};

template <class T>
struct IsHandle : std::false_type {};
template <class T>
struct IsHandle<Handle<T>> : std::true_type {
    using Target = T;
};

}  // namespace bh
