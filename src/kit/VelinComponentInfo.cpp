#include "kit/VelinComponentInfo.h"

#include "registry/HashCombine.h"

std::size_t
std::hash<corvel::VelinComponentInfo>::operator()(const corvel::VelinComponentInfo& info) const noexcept {
    std::size_t seed = 0;
    corvel::hashCombine(seed, info.id);
    corvel::hashCombine(seed, info.name);
    corvel::hashCombine(seed, info.category);
    corvel::hashCombine(seed, info.kind);
    corvel::hashCombine(seed, info.module);
    corvel::hashCombine(seed, info.summary);
    corvel::hashCombine(seed, info.frameworks);
    corvel::hashCombine(seed, info.number);
    return seed;
}
