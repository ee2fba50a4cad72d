#pragma once
// Regular expressions over UTF-8 text (PCRE2, 8-bit). Patterns run in UTF
// mode with Unicode classes (\s is any white space, line breaks included; \w
// a letter, digit or underscore of any script); a line feed ends a line.
// Subjects that are not valid UTF-8 are searched too: an ill-formed sequence
// never matches anything. Each pattern is JIT-compiled when the platform
// allows it, and every search is bounded by match, depth and heap limits, so
// a search over any input ends in bounded time without exhausting a stack; a
// search that reaches a limit ends as failed.
//
// A pattern is immutable once built and may be searched from any number of
// threads at once: build each one once (a function-local static) and make a
// RegexSearch per search.

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string_view>

struct pcre2_real_code_8;
struct pcre2_real_match_data_8;
struct pcre2_real_match_context_8;
struct pcre2_real_jit_stack_8;

namespace corvel {

class RegexPattern {
  public:
    enum class Anchoring {
        anywhere,     ///< matches are searched for anywhere in the subject
        wholeSubject, ///< only a match of the whole subject counts
    };

    /// Compiles `expression`; one that does not compile is a fault of the
    /// program and throws std::logic_error.
    explicit RegexPattern(std::string_view expression, Anchoring anchoring = Anchoring::anywhere);
    ~RegexPattern();
    RegexPattern(const RegexPattern&) = delete;
    RegexPattern& operator=(const RegexPattern&) = delete;

  private:
    friend class RegexSearch;
    pcre2_real_code_8* code_;
    bool jit_ = false;
};

/// One search of a pattern through a subject: its non-overlapping matches from
/// left to right. The subject must outlive the search.
class RegexSearch {
  public:
    RegexSearch(const RegexPattern& pattern, std::string_view subject);
    RegexSearch(RegexPattern&& pattern, std::string_view subject) = delete; // it would outlive the pattern
    ~RegexSearch();
    RegexSearch(const RegexSearch&) = delete;
    RegexSearch& operator=(const RegexSearch&) = delete;

    /// Moves to the next match. False when there is none, and also when the
    /// search failed (a limit was reached): the search then ends and
    /// `failed()` tells so; the matches found before it stand.
    bool next();
    bool failed() const { return failed_; }

    /// Capture group `n` of the current match (0 is the whole match); empty
    /// when the group took no part in it.
    std::string_view group(std::size_t n) const;

    /// Starts over from the beginning of another subject, keeping the buffers.
    void restart(std::string_view subject);

  private:
    const RegexPattern& pattern_;
    std::string_view subject_;
    std::size_t offset_ = 0;
    bool afterEmptyMatch_ = false;
    bool done_ = false;
    bool failed_ = false;
    bool matched_ = false;
    struct Free {
        void operator()(pcre2_real_match_data_8* matchData) const;
        void operator()(pcre2_real_match_context_8* context) const;
        void operator()(pcre2_real_jit_stack_8* jitStack) const;
    };
    std::unique_ptr<pcre2_real_match_data_8, Free> matchData_;
    std::unique_ptr<pcre2_real_match_context_8, Free> context_;
    std::unique_ptr<pcre2_real_jit_stack_8, Free> jitStack_;
};

} // namespace corvel
