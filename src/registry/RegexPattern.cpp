#define PCRE2_CODE_UNIT_WIDTH 8
#include "registry/RegexPattern.h"

#include <pcre2.h>

#include <memory>
#include <new>
#include <stdexcept>
#include <string>

namespace corvel {
namespace {

// Bounds of a search. The match limit applies afresh at each place where a
// match is tried. JIT code counts backtracking into groups, not single-scalar
// repeats: a few units per modifier of a declaration, so 1,000 is far above
// any real line, yet a pattern whose repeated group runs across thousands of
// lines (\s includes the line feed) stops after a thousand steps instead of
// walking the rest of the file from every line. The interpreter, used where
// JIT is not available, counts every backtracking step, single scalars
// included; it gets the default limit, and depth and heap limits.
constexpr uint32_t kJitMatchLimit = 1'000;
constexpr uint32_t kInterpreterMatchLimit = 10'000'000;
constexpr uint32_t kDepthLimit = 100'000;
constexpr uint32_t kHeapLimitKiB = 64 * 1024;
// The JIT stack holds the backtracking frames of repeated groups.
constexpr std::size_t kJitStackStart = 64 * 1024;
constexpr std::size_t kJitStackMax = 8 * 1024 * 1024;

struct CompileContextFree {
    void operator()(pcre2_compile_context* context) const { pcre2_compile_context_free(context); }
};

} // namespace

RegexPattern::RegexPattern(std::string_view expression, Anchoring anchoring) {
    const std::unique_ptr<pcre2_compile_context, CompileContextFree> context(
        pcre2_compile_context_create(nullptr));
    if (!context)
        throw std::bad_alloc();
    pcre2_set_newline(context.get(), PCRE2_NEWLINE_LF);
    uint32_t options = PCRE2_UTF | PCRE2_UCP | PCRE2_MATCH_INVALID_UTF;
    if (anchoring == Anchoring::wholeSubject)
        options |= PCRE2_ANCHORED | PCRE2_ENDANCHORED;
    int error = 0;
    PCRE2_SIZE errorOffset = 0;
    code_ = pcre2_compile(reinterpret_cast<PCRE2_SPTR>(expression.data()), expression.size(), options, &error,
                          &errorOffset, context.get());
    if (!code_) {
        PCRE2_UCHAR message[256];
        pcre2_get_error_message(error, message, sizeof message);
        throw std::logic_error("regular expression does not compile at " + std::to_string(errorOffset) +
                               ": " + reinterpret_cast<const char*>(message));
    }
    // Without JIT (not built in, or executable memory refused) the
    // interpreter runs the same pattern, within the depth and heap limits.
    jit_ = pcre2_jit_compile(code_, PCRE2_JIT_COMPLETE) == 0;
}

RegexPattern::~RegexPattern() {
    pcre2_code_free(code_);
}

RegexSearch::RegexSearch(const RegexPattern& pattern, std::string_view subject)
    : pattern_(pattern), subject_(subject),
      matchData_(pcre2_match_data_create_from_pattern(pattern.code_, nullptr)),
      context_(pcre2_match_context_create(nullptr)),
      jitStack_(pcre2_jit_stack_create(kJitStackStart, kJitStackMax, nullptr)) {
    if (!matchData_ || !context_ || !jitStack_)
        throw std::bad_alloc();
    pcre2_set_match_limit(context_.get(), pattern.jit_ ? kJitMatchLimit : kInterpreterMatchLimit);
    pcre2_set_depth_limit(context_.get(), kDepthLimit);
    pcre2_set_heap_limit(context_.get(), kHeapLimitKiB);
    pcre2_jit_stack_assign(context_.get(), nullptr, jitStack_.get());
}

RegexSearch::~RegexSearch() = default;

void RegexSearch::Free::operator()(pcre2_match_data* matchData) const {
    pcre2_match_data_free(matchData);
}
void RegexSearch::Free::operator()(pcre2_match_context* context) const {
    pcre2_match_context_free(context);
}
void RegexSearch::Free::operator()(pcre2_jit_stack* jitStack) const {
    pcre2_jit_stack_free(jitStack);
}

void RegexSearch::restart(std::string_view subject) {
    subject_ = subject;
    offset_ = 0;
    afterEmptyMatch_ = done_ = failed_ = matched_ = false;
}

bool RegexSearch::next() {
    matched_ = false;
    if (done_)
        return false;
    // An empty subject may have no storage; PCRE2 wants a pointer all the same.
    const char* data = subject_.data() ? subject_.data() : "";
    // After an empty match the search goes on from the same place, but only a
    // non-empty match may start there: every search moves forward.
    const uint32_t options = afterEmptyMatch_ ? PCRE2_NOTEMPTY_ATSTART : 0;
    const int rc = pcre2_match(pattern_.code_, reinterpret_cast<PCRE2_SPTR>(data), subject_.size(), offset_,
                               options, matchData_.get(), context_.get());
    if (rc < 0) {
        done_ = true;
        failed_ = rc != PCRE2_ERROR_NOMATCH;
        return false;
    }
    const PCRE2_SIZE* ovector = pcre2_get_ovector_pointer(matchData_.get());
    afterEmptyMatch_ = ovector[0] == ovector[1];
    offset_ = ovector[1];
    matched_ = true;
    return true;
}

std::string_view RegexSearch::group(std::size_t n) const {
    if (!matched_ || n >= pcre2_get_ovector_count(matchData_.get()))
        return {};
    const PCRE2_SIZE* ovector = pcre2_get_ovector_pointer(matchData_.get());
    if (ovector[2 * n] == PCRE2_UNSET)
        return {};
    return subject_.substr(ovector[2 * n], ovector[2 * n + 1] - ovector[2 * n]);
}

} // namespace corvel
