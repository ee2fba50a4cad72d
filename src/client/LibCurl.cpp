#include "client/LibCurl.h"

#include <dlfcn.h>

#include <optional>

namespace corvel {
namespace {

// The shared object of the libcurl4 package, whose headers the build uses.
constexpr const char* libraryName = "libcurl.so.4";

template <class Function> bool lookUp(void* library, const char* name, Function& function) {
    void* symbol = ::dlsym(library, name);
    function = reinterpret_cast<Function>(symbol);
    return symbol != nullptr;
}

std::optional<LibCurl> load() noexcept {
    // Never closed: the library stays until the process ends.
    void* library = ::dlopen(libraryName, RTLD_NOW | RTLD_LOCAL);
    if (library == nullptr)
        return std::nullopt;
    LibCurl curl;
    decltype(&::curl_global_init) globalInit = nullptr;
    const bool found =
        lookUp(library, "curl_global_init", globalInit) && lookUp(library, "curl_easy_init", curl.easyInit) &&
        lookUp(library, "curl_easy_cleanup", curl.easyCleanup) &&
        lookUp(library, "curl_easy_setopt", curl.easySetopt) &&
        lookUp(library, "curl_easy_getinfo", curl.easyGetinfo) &&
        lookUp(library, "curl_multi_init", curl.multiInit) &&
        lookUp(library, "curl_multi_cleanup", curl.multiCleanup) &&
        lookUp(library, "curl_multi_add_handle", curl.multiAddHandle) &&
        lookUp(library, "curl_multi_remove_handle", curl.multiRemoveHandle) &&
        lookUp(library, "curl_multi_perform", curl.multiPerform) &&
        lookUp(library, "curl_multi_poll", curl.multiPoll) &&
        lookUp(library, "curl_multi_info_read", curl.multiInfoRead) &&
        lookUp(library, "curl_slist_append", curl.slistAppend) &&
        lookUp(library, "curl_slist_free_all", curl.slistFreeAll) && lookUp(library, "curl_url", curl.url) &&
        lookUp(library, "curl_url_cleanup", curl.urlCleanup) &&
        lookUp(library, "curl_url_set", curl.urlSet) && lookUp(library, "curl_url_get", curl.urlGet) &&
        lookUp(library, "curl_free", curl.free);
    if (!found || globalInit(CURL_GLOBAL_DEFAULT) != CURLE_OK)
        return std::nullopt;
    return curl;
}

} // namespace

const LibCurl* LibCurl::get() noexcept {
    // Set up once, by whichever thread asks first.
    static const std::optional<LibCurl> loaded = load();
    return loaded ? &*loaded : nullptr;
}

} // namespace corvel
