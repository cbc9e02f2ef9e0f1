#include "engine/platform/SdlLibrary.h"

#include <dlfcn.h>

#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <mutex>
#include <type_traits>

namespace engine::platform {
namespace {

struct Loaded {
    SdlLibrary table;
    bool ok = false;
    std::string error;
};

// Set once the table is complete: the cheap test every later call makes.
std::atomic<const SdlLibrary*> ready{nullptr};

// The libraries stay open for the rest of the process: the sound device's
// thread and SDL_mixer (which links SDL itself) call into them until exit.
void* open(const char* soname, std::string& error) {
    void* lib = dlopen(soname, RTLD_LAZY | RTLD_LOCAL);
    if (!lib && error.empty()) {
        const char* why = dlerror();
        error = std::string("cannot load ") + soname + (why ? std::string(" (") + why + ")" : "");
    }
    return lib;
}

void load(Loaded& l) {
    // The sonames of the major versions the build's headers are from.
    void* sdl2 = open("libSDL2-2.0.so.0", l.error);
    void* ttf = sdl2 ? open("libSDL2_ttf-2.0.so.0", l.error) : nullptr;
    if (!sdl2 || !ttf) return;
    auto bind = [&](void* lib, const char* soname, auto& out, const char* symbol) {
        out = reinterpret_cast<std::remove_reference_t<decltype(out)>>(dlsym(lib, symbol));
        if (!out && l.error.empty()) l.error = std::string(soname) + " has no " + symbol;
    };
    SdlLibrary& t = l.table;
#define MOONWAKE_SDL_BIND(name) bind(sdl2, "libSDL2-2.0.so.0", t.name, #name);
#define MOONWAKE_TTF_BIND(name) bind(ttf, "libSDL2_ttf-2.0.so.0", t.name, #name);
    MOONWAKE_SDL_FUNCTIONS(MOONWAKE_SDL_BIND)
    MOONWAKE_TTF_FUNCTIONS(MOONWAKE_TTF_BIND)
#undef MOONWAKE_SDL_BIND
#undef MOONWAKE_TTF_BIND
    l.ok = l.error.empty();
}

const Loaded& loaded() {
    static Loaded l;
    static std::once_flag once;
    std::call_once(once, [] {
        load(l);
        if (l.ok) ready.store(&l.table, std::memory_order_release);
    });
    return l;
}

}  // namespace

const SdlLibrary* loadSdl(std::string& error) {
    const Loaded& l = loaded();
    if (!l.ok) {
        error = "SDL: " + l.error;
        return nullptr;
    }
    return &l.table;
}

bool sdlLoaded() { return ready.load(std::memory_order_acquire) != nullptr; }

const SdlLibrary& sdl() {
    if (const SdlLibrary* t = ready.load(std::memory_order_acquire)) return *t;
    std::string error;
    if (const SdlLibrary* t = loadSdl(error)) return *t;
    std::fprintf(stderr, "moonwake: %s\n", error.c_str());
    std::abort();
}

}  // namespace engine::platform
