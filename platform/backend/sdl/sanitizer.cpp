// Sanitizer builds only: the GL driver (Mesa), the X and sound libraries keep
// allocations of their own until the process ends and unload themselves before
// the leak check, leaving stacks nobody can read. Loaded libraries are pinned so
// their frames have names, and the leaks that are theirs are not ours to report.
#if defined(__has_feature)
#if __has_feature(address_sanitizer)
#define QUEN_ASAN 1
#endif
#endif
#if defined(__SANITIZE_ADDRESS__)
#define QUEN_ASAN 1
#endif

#include "platform/backend/sdl/sanitizer.h"

#if QUEN_ASAN
#include <dlfcn.h>
#include <link.h>

namespace engine::sdl {

void PinLoadedLibraries() {
    dl_iterate_phdr(
        [](dl_phdr_info* info, size_t, void*) {
            if (info->dlpi_name && info->dlpi_name[0])
                dlopen(info->dlpi_name, RTLD_NOW | RTLD_NOLOAD | RTLD_NODELETE);
            return 0;
        },
        nullptr);
}

}  // namespace engine::sdl

// The runtime's tracking of thread-local storage made by loaded libraries is off: the
// GL driver's gives clang 14's runtime ranges it cannot read, and the leak check then
// crashes at exit after a run that passed.
extern "C" const char* __asan_default_options() { return "intercept_tls_get_addr=0"; }

extern "C" const char* __lsan_default_suppressions() {
    return "leak:libgallium\n"
           "leak:swrast_dri\n"
           "leak:libEGL_mesa\n"
           "leak:libdbus\n"
           "leak:libasound\n";
}

#else

namespace engine::sdl {
void PinLoadedLibraries() {}
}  // namespace engine::sdl

#endif
