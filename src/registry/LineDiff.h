#pragma once
// Line-by-line comparison of two texts, written in the unified diff format.

#include <string>
#include <string_view>

namespace corvel::LineDiff {

/// The unified diff from `old` to `new_`, or the empty text when their line
/// lists are equal. Lines are split at LF after each CR LF became LF, one
/// final empty piece dropped; lines compare by canonical equivalence. Bytes
/// that are not UTF-8 are repaired first (U+FFFD). Labels are printed
/// verbatim; a negative context counts as 0. The edit script is the one of
/// EditScript::greedy with its default limits: past them the changed middle
/// is shown as removed and inserted whole.
std::string unified(std::string_view old, std::string_view new_, std::string_view oldLabel,
                    std::string_view newLabel, int context);

} // namespace corvel::LineDiff
