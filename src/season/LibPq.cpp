/*
 * Opens libpq at run time and fills a LibPq table with the address of each function the header
 * lists, one macro expansion per name. libPq() does this once, in a function-local static, and
 * hands out the same pointer after that. A library that is missing, or that lacks even one of the
 * symbols, gives nullptr. A build without libpq gives nullptr too.
 */
#include "season/LibPq.h"

#include <memory>

#ifdef SKARVELL_HAVE_LIBPQ
#ifdef _WIN32
#include <windows.h>
#else
#include <dlfcn.h>
#endif
#endif

namespace season {

#ifdef SKARVELL_HAVE_LIBPQ

namespace {

#ifdef _WIN32
constexpr const char* kLibrary = "libpq.dll";
void* openLibrary() {
    return reinterpret_cast<void*>(::LoadLibraryA(kLibrary));
}
void* symbol(void* handle, const char* name) {
    return reinterpret_cast<void*>(::GetProcAddress(static_cast<HMODULE>(handle), name));
}
void closeLibrary(void* handle) {
    ::FreeLibrary(static_cast<HMODULE>(handle));
}
#else
// Version 5 is libpq's interface since PostgreSQL 8.
constexpr const char* kLibrary = "libpq.so.5";
void* openLibrary() {
    return ::dlopen(kLibrary, RTLD_NOW | RTLD_LOCAL);
}
void* symbol(void* handle, const char* name) {
    return ::dlsym(handle, name);
}
void closeLibrary(void* handle) {
    ::dlclose(handle);
}
#endif

std::unique_ptr<LibPq> load() {
    void* handle = openLibrary();
    if (handle == nullptr) {
        return nullptr;
    }
    auto lib = std::make_unique<LibPq>();
    bool complete = true;
#define SKARVELL_LIBPQ_LOAD(name)                                                                  \
    lib->name = reinterpret_cast<decltype(&::name)>(symbol(handle, #name));                        \
    complete = complete && lib->name != nullptr;
    SKARVELL_LIBPQ_FUNCTIONS(SKARVELL_LIBPQ_LOAD)
#undef SKARVELL_LIBPQ_LOAD
    if (!complete) {
        // A partial table is never handed out, so every pointer in a returned LibPq is non-null.
        closeLibrary(handle);
        return nullptr;
    }
    return lib; // stays loaded for the program's life
}

} // namespace

const LibPq* libPq() {
    // The static is set up on the first call only, so a failed load is not tried again later in
    // the run.
    static const std::unique_ptr<LibPq> lib = load();
    return lib.get();
}

#else

const LibPq* libPq() {
    return nullptr;
}

#endif

} // namespace season
