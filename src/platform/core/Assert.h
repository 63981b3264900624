#pragma once
// Assertions: the tier for programming errors, a contract broken by code (dereferencing a gone
// handle, asking for a service the scene must have). A failed assertion prints the file, the
// line, the condition and a message to stderr and aborts.
//
// The other two tiers are not this: bad data at run time (content, saves, scripts) fails soft with
// one logged message (Log.h), and queries that can partly fail return a status.
//
// Active when BH_ASSERTS is 1: by default in builds without NDEBUG (the debug and asan presets);
// the release build with debug info (the default preset) compiles them out, and then the
// condition is not evaluated. -DBH_ASSERTS=0 or =1 overrides. `message` is anything a
// std::string_view is made from, and is only built when the assertion fails.

#include <string_view>

#ifndef BH_ASSERTS
#ifdef NDEBUG
#define BH_ASSERTS 0
#else
#define BH_ASSERTS 1
#endif
#endif

namespace bh::detail {
[[noreturn]] void AssertFailed(const char* file, int line, const char* condition, std::string_view message);
}  // namespace bh::detail

#if BH_ASSERTS
#define BH_ASSERT(condition, message)   \
    ((condition) ? static_cast<void>(0) \
                 : ::bh::detail::AssertFailed(__FILE__, __LINE__, #condition, (message)))
#else
#define BH_ASSERT(condition, message) static_cast<void>(sizeof(!(condition)))
#endif
