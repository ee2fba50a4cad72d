#pragma once
// libcurl, loaded by the first HTTPS transfer instead of at start-up: a
// command that fetches nothing over HTTPS never maps it, nor the TLS, LDAP,
// Kerberos and SSH libraries that come with it, and never runs its global
// set-up. The functions the HTTPS client calls are looked up once, and
// curl_global_init runs right after the library is loaded. Only the types and
// constants of <curl/curl.h> are used at build time.

#include <curl/curl.h>

#include <string>

namespace corvel {

struct LibCurl {
    decltype(&::curl_easy_init) easyInit = nullptr;
    decltype(&::curl_easy_cleanup) easyCleanup = nullptr;
    decltype(&::curl_easy_setopt) easySetopt = nullptr;
    decltype(&::curl_easy_getinfo) easyGetinfo = nullptr;
    decltype(&::curl_multi_init) multiInit = nullptr;
    decltype(&::curl_multi_cleanup) multiCleanup = nullptr;
    decltype(&::curl_multi_add_handle) multiAddHandle = nullptr;
    decltype(&::curl_multi_remove_handle) multiRemoveHandle = nullptr;
    decltype(&::curl_multi_perform) multiPerform = nullptr;
    decltype(&::curl_multi_poll) multiPoll = nullptr;
    decltype(&::curl_multi_info_read) multiInfoRead = nullptr;
    decltype(&::curl_slist_append) slistAppend = nullptr;
    decltype(&::curl_slist_free_all) slistFreeAll = nullptr;
    decltype(&::curl_url) url = nullptr;
    decltype(&::curl_url_cleanup) urlCleanup = nullptr;
    decltype(&::curl_url_set) urlSet = nullptr;
    decltype(&::curl_url_get) urlGet = nullptr;
    decltype(&::curl_free) free = nullptr;

    /// The library, loaded and set up by the first call in the process; null
    /// when it cannot be loaded, lacks one of the functions or fails its
    /// set-up (every later call answers the same).
    static const LibCurl* get() noexcept;

    /// Why `get` answers null: the dynamic loader's message, or what failed
    /// after the library was opened; empty when it loaded.
    static const std::string& loadFailure() noexcept;

    /// The shared object of the libcurl4 package, whose headers the build uses.
    static constexpr const char* fileName = "libcurl.so.4";
};

} // namespace corvel
