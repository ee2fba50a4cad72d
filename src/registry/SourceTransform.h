#pragma once
// Rewriting of component source files for source mode, in which the
// components are compiled into the application's own module.

#include <set>
#include <string>
#include <string_view>

namespace corvel::SourceTransform {

/// The source without its lines that hold nothing but an import of one of
/// `moduleNames` (optionally "@_exported", with spaces or tabs around and a
/// carriage return at the end). Lines are split at line feeds and joined
/// again with them; nothing else changes. A line whose match fails (a search
/// limit reached) is kept.
std::string forSourceMode(std::string_view source, const std::set<std::string>& moduleNames);

} // namespace corvel::SourceTransform
