#include "posix/OpenSsl.h"

#include <dlfcn.h>
#include <memory>

namespace posix {

namespace {

// The run-time name of the libssl whose headers the program was built with.
#if OPENSSL_VERSION_MAJOR == 3
constexpr const char* kLibrary = "libssl.so.3";
#else
#error "the POSIX backend is written for OpenSSL 3"
#endif

std::unique_ptr<OpenSsl> load() {
    void* handle = ::dlopen(kLibrary, RTLD_NOW | RTLD_LOCAL);
    if (handle == nullptr) {
        return nullptr;
    }
    auto lib = std::make_unique<OpenSsl>();
    bool complete = true;
    // libcrypto's functions come through libssl, which needs it.
#define SKARVELL_OPENSSL_LOAD(name)                                                                \
    lib->name = reinterpret_cast<decltype(&::name)>(::dlsym(handle, #name));                       \
    complete = complete && lib->name != nullptr;
    SKARVELL_OPENSSL_FUNCTIONS(SKARVELL_OPENSSL_LOAD)
#undef SKARVELL_OPENSSL_LOAD
    if (!complete) {
        ::dlclose(handle);
        return nullptr;
    }
    return lib; // stays loaded for the program's life
}

} // namespace

const OpenSsl* openSsl() {
    static const std::unique_ptr<OpenSsl> lib = load();
    return lib.get();
}

} // namespace posix
