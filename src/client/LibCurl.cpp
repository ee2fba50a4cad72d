/*
 * Opens the libcurl shared object with dlopen on the first call to get or loadFailure, fills a
 * LibCurl with one looked-up pointer per function, then runs curl_global_init once. The outcome,
 * either a ready LibCurl or a failure text, sits in one function-local static, so both public
 * calls read the same result and a failed load is never retried.
 */
#include "client/LibCurl.h"

#include <dlfcn.h>

#include <optional>
#include <string>

namespace corvel {
namespace {

// Assigns the symbol even when it is null and reports whether it was found; in load's chain of &&
// the first missing name stops the lookups, which leaves the later pointers null, but that LibCurl
// is then discarded.
template <class Function> bool lookUp(void* library, const char* name, Function& function) {
    void* symbol = ::dlsym(library, name);
    function = reinterpret_cast<Function>(symbol);
    return symbol != nullptr;
}

// The library set up, or why not.
struct Loaded {
    std::optional<LibCurl> library;
    std::string failure;
};

// The loader's last message, or `fallback` when it has none.
std::string loaderMessage(const char* fallback) {
    const char* message = ::dlerror();
    return message != nullptr ? message : fallback;
}

Loaded load() noexcept {
    Loaded loaded;
    try {
        // Never closed: the library stays until the process ends.
        void* library = ::dlopen(LibCurl::fileName, RTLD_NOW | RTLD_LOCAL);
        // RTLD_NOW resolves every symbol at open time, so a library whose own dependencies cannot
        // be resolved fails here instead of during a transfer.
        if (library == nullptr) {
            loaded.failure = loaderMessage("it could not be opened");
            return loaded;
        }
        LibCurl curl;
        decltype(&::curl_global_init) globalInit = nullptr;
        const bool found =
            lookUp(library, "curl_global_init", globalInit) &&
            lookUp(library, "curl_easy_init", curl.easyInit) &&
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
            lookUp(library, "curl_slist_free_all", curl.slistFreeAll) &&
            lookUp(library, "curl_url", curl.url) && lookUp(library, "curl_url_cleanup", curl.urlCleanup) &&
            lookUp(library, "curl_url_set", curl.urlSet) && lookUp(library, "curl_url_get", curl.urlGet) &&
            lookUp(library, "curl_free", curl.free);
        if (!found) {
            // After a failed dlsym, dlerror holds that lookup's message, which names the first
            // missing function.
            loaded.failure = loaderMessage("a function is missing");
            return loaded;
        }
        if (const CURLcode code = globalInit(CURL_GLOBAL_DEFAULT); code != CURLE_OK) {
            loaded.failure = "its set-up failed (" + std::to_string(static_cast<int>(code)) + ")";
            return loaded;
        }
        // Set only after every step has passed, so a non-null get comes with an empty failure
        // text.
        loaded.library = curl;
    } catch (...) {
        loaded.failure = "out of memory";
    }
    return loaded;
}

// Set up once, by whichever thread asks first.
const Loaded& loadedOnce() noexcept {
    static const Loaded loaded = load();
    return loaded;
}

} // namespace

const LibCurl* LibCurl::get() noexcept {
    const Loaded& loaded = loadedOnce();
    return loaded.library ? &*loaded.library : nullptr;
}

const std::string& LibCurl::loadFailure() noexcept {
    return loadedOnce().failure;
}

} // namespace corvel
