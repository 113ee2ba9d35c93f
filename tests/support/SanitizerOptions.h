#pragma once

#include <string>

namespace zqtest {

// The sanitizer options every test program runs with and gives to the tools and games it starts,
// as the sanitizer test preset sets them for ctest, so that a test program run directly behaves the
// same.
//  - intercept_tls_get_addr=0: the sanitizer runtime of this compiler takes the thread-local blocks
//    that libraries loaded at run time allocate (Mesa's, through SDL) for an older C library's
//    layout: a block that happens to start 16 bytes past a page boundary gives it a range of garbage,
//    and the leak checker's scan then crashes ("Tracer caught signal 11"). Without the interception
//    those blocks are heap blocks like others, reached through the thread's table of them, so what
//    they point to is no leak either.
//  - detect_leaks=1, abort_on_error=1: a leak or a memory fault ends the program by SIGABRT. Its
//    usual exit status would be 1, which a tool also ends with when it refuses its input: a test that
//    expects the refusal would take the tool's fault for it.
inline constexpr const char* kAsanOptions = "intercept_tls_get_addr=0:detect_leaks=1:abort_on_error=1";

// ASAN_OPTIONS for what a test program starts: ours, then those the environment gives (given, may be
// null), which come later and so win.
inline std::string AsanOptionsForChildren(const char* given)
{
    return std::string(kAsanOptions) + (given && *given ? std::string(":") + given : std::string());
}

} // namespace zqtest
