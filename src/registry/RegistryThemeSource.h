#pragma once
// One theme to publish: its index entry's name and summary, and the theme file,
// published byte for byte without being decoded.

#include <string>
#include <utility>

namespace corvel {

struct RegistryThemeSource {
    std::string id;
    std::string name;
    std::string summary;
    std::string data;

    RegistryThemeSource(std::string id, std::string name, std::string summary, std::string data)
        : id(std::move(id)), name(std::move(name)), summary(std::move(summary)), data(std::move(data)) {}
};

} // namespace corvel
