/*
 * Blanks out comments and string contents with a state machine. run dispatches on the state, and
 * each handler consumes one step. keep copies bytes and blanks or blankScalar writes spaces, and
 * each sets the next state. depth_ counts the nesting of block comments. Input that is not valid
 * UTF-8 is repaired first, so the walk can skip continuation bytes.
 */
#include "base/UnicodeText.h"
#include "registry/SwiftSourceScanner.h"

#include <cstddef>

namespace corvel::SwiftSourceScanner {
namespace {

enum class State { code, lineComment, blockComment, string, multiLineString };

// Walks the (valid UTF-8) text scalar by scalar. The state changes only on
// ASCII, so the walk tests bytes; a scalar of several bytes is copied whole
// in code and becomes one blank elsewhere.
class Blanker {
  public:
    explicit Blanker(std::string_view text) : text_(text) { out_.reserve(text.size()); }

    std::string run() {
        while (i_ < text_.size()) {
            switch (state_) {
            case State::code:
                code();
                break;
            case State::lineComment:
                lineComment();
                break;
            case State::blockComment:
                blockComment();
                break;
            case State::string:
                string();
                break;
            case State::multiLineString:
                multiLineString();
                break;
            }
        }
        return std::move(out_);
    }

  private:
    bool at(std::size_t k, char c) const { return k < text_.size() && text_[k] == c; }
    bool tripleQuote() const { return at(i_, '"') && at(i_ + 1, '"') && at(i_ + 2, '"'); }

    void keep(std::size_t bytes, State next) {
        out_.append(text_.substr(i_, bytes));
        i_ += bytes;
        state_ = next;
    }
    void blanks(std::size_t count, State next) {
        out_.append(count, ' ');
        i_ += count;
        state_ = next;
    }
    // The scalar at i_ becomes one blank.
    void blankScalar() {
        out_.push_back(' ');
        ++i_;
        // Continuation bytes have the form 10xxxxxx, so a two-byte "é" becomes a single blank.
        while (i_ < text_.size() && (static_cast<unsigned char>(text_[i_]) & 0xC0) == 0x80)
            ++i_;
    }

    void code() {
        // Three quotes are tested before one, so """ opens a multi-line string instead of an empty
        // string followed by a quote.
        if (tripleQuote())
            return keep(3, State::multiLineString);
        if (at(i_, '"'))
            return keep(1, State::string);
        if (at(i_, '/') && at(i_ + 1, '*')) {
            depth_ = 1;
            return blanks(2, State::blockComment);
        }
        if (at(i_, '/') && at(i_ + 1, '/'))
            return blanks(2, State::lineComment);
        // Everything up to the next quote or slash is code, copied as it is.
        std::size_t end = i_ + 1;
        while (end < text_.size() && text_[end] != '"' && text_[end] != '/')
            ++end;
        keep(end - i_, State::code);
    }

    void lineComment() {
        // The line feed that ends a line comment is kept.
        if (at(i_, '\n'))
            return keep(1, State::code);
        blankScalar();
    }

    void blockComment() {
        if (at(i_, '\n'))
            return keep(1, State::blockComment);
        if (at(i_, '/') && at(i_ + 1, '*')) {
            ++depth_;
            return blanks(2, State::blockComment);
        }
        if (at(i_, '*') && at(i_ + 1, '/')) {
            --depth_;
            return blanks(2, depth_ == 0 ? State::code : State::blockComment);
        }
        blankScalar();
    }

    void string() {
        // An unterminated string ends at the line feed, which is kept.
        if (at(i_, '\n') || at(i_, '"'))
            return keep(1, State::code);
        if (at(i_, '\\')) {
            // The backslash and the escaped scalar are both blanked, so \" does not close the
            // string. An escaped line feed becomes a blank.
            blanks(1, State::string);
            // A backslash at the end of the text has nothing after it to blank.
            if (i_ < text_.size())
                blankScalar();
            return;
        }
        blankScalar();
    }

    void multiLineString() {
        if (at(i_, '\n'))
            return keep(1, State::multiLineString);
        if (at(i_, '\\')) {
            blanks(1, State::multiLineString);
            // In a multi-line string, a line feed escaped by a backslash is kept.
            if (at(i_, '\n'))
                keep(1, State::multiLineString);
            else if (i_ < text_.size())
                blankScalar();
            return;
        }
        // The closing triple quote is copied and code resumes.
        if (tripleQuote())
            return keep(3, State::code);
        blankScalar();
    }

    std::string_view text_;
    std::string out_;
    std::size_t i_ = 0;
    std::size_t depth_ = 0;
    State state_ = State::code;
};

} // namespace

std::string strippingCommentsAndStrings(std::string_view source) {
    // Repair happens only for invalid input; valid input is walked in place.
    if (UnicodeText::isValid(source))
        return Blanker(source).run();
    return Blanker(UnicodeText::repair(source)).run();
}

} // namespace corvel::SwiftSourceScanner
