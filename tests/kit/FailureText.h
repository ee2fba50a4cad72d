#pragma once
// What a kit reading or parsing call fails with, as text, for tables of cases.

#include <functional>
#include <string>

#include "kit/DecodingError.h"
#include "kit/VelinColorError.h"

namespace corvel {

/// The reason of the DecodingError `call` throws, "colour: " and the
/// description of a VelinColorError, or "no failure".
inline std::string failureOf(const std::function<void()>& call) {
    try {
        call();
    } catch (const VelinColorError& error) {
        return "colour: " + error.description();
    } catch (const DecodingError& error) {
        return error.reason();
    }
    return "no failure";
}

} // namespace corvel
