// Fuzz targets. Each target is written once with QUEN_FUZZ_TARGET(name) in a
// tests/fuzz/<name>_fuzz.cpp file. With the `fuzz` preset it becomes a libFuzzer
// program; in the ordinary test builds every target is replayed over its seed
// corpus (tests/fuzz/corpus/<name>/) and a fixed set of mutations of it.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>

namespace quen_fuzz {
// A property of the target that must hold: otherwise says which and stops, as a crash would.
inline void Require(bool ok, const char* target, const char* what) {
    if (ok) return;
    std::fprintf(stderr, "%s fuzz: %s\n", target, what);
    std::abort();
}
}  // namespace quen_fuzz

#if defined(QUEN_LIBFUZZER)
#define QUEN_FUZZ_TARGET(name) \
    extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
#else
namespace quen_fuzz {
using Target = int (*)(const std::uint8_t*, std::size_t);
bool Register(const char* name, Target target);
}  // namespace quen_fuzz
#define QUEN_FUZZ_TARGET(name)                                                 \
    static int name##_fuzz_target(const std::uint8_t* data, std::size_t size); \
    [[maybe_unused]] static const bool name##_fuzz_registered =                \
        ::quen_fuzz::Register(#name, name##_fuzz_target);                      \
    static int name##_fuzz_target(const std::uint8_t* data, std::size_t size)
#endif
