/*
 * Holds exactly one of five cases for a view that loads content: idle, loading, loaded with a
 * value, empty, or failed with a message. The constructor is private, so states are built only
 * through the static factories and are read through state(), value() or isLoading(). Equality
 * compares the case first, then the payload of loaded or failed.
 */
#pragma once
// Where a view that loads content stands.

#include <optional>
#include <string>
#include <utility>
#include <variant>

namespace corvel {

template <class Value> class VelinLoadState {
  public:
    struct Idle {
        friend bool operator==(const Idle&, const Idle&) = default;
    };
    struct Loading {
        friend bool operator==(const Loading&, const Loading&) = default;
    };
    struct Loaded {
        Value value;
    };
    struct Empty {
        friend bool operator==(const Empty&, const Empty&) = default;
    };
    struct Failed {
        std::string message;
        friend bool operator==(const Failed&, const Failed&) = default;
    };

    static VelinLoadState idle() { return VelinLoadState(Idle{}); }
    static VelinLoadState loading() { return VelinLoadState(Loading{}); }
    static VelinLoadState loaded(Value value) { return VelinLoadState(Loaded{std::move(value)}); }
    static VelinLoadState empty() { return VelinLoadState(Empty{}); }
    static VelinLoadState failed(std::string message) { return VelinLoadState(Failed{std::move(message)}); }

    const std::variant<Idle, Loading, Loaded, Empty, Failed>& state() const { return state_; }

    /// The loaded value; none in every other case.
    std::optional<Value> value() const {
        // Returns a copy of the value, so Value must be copyable; empty and failed both give none
        // here, so only state() tells them apart.
        if (const auto* loaded = std::get_if<Loaded>(&state_)) {
            return loaded->value;
        }
        return std::nullopt;
    }

    bool isLoading() const { return std::holds_alternative<Loading>(state_); }

    // Exists only for comparable values, because Loaded has no operator== of its own. The index
    // check must come first, so the std::get calls below always find the same case: failed("x")
    // against failed("y") is false, and empty against empty is true.
    friend bool operator==(const VelinLoadState& a,
                           const VelinLoadState& b) requires std::equality_comparable<Value> {
        if (a.state_.index() != b.state_.index()) {
            return false;
        }
        if (const auto* loaded = std::get_if<Loaded>(&a.state_)) {
            return loaded->value == std::get<Loaded>(b.state_).value;
        }
        if (const auto* failed = std::get_if<Failed>(&a.state_)) {
            return failed->message == std::get<Failed>(b.state_).message;
        }
        return true;
    }

  private:
    template <class Case> explicit VelinLoadState(Case state) : state_(std::move(state)) {}

    std::variant<Idle, Loading, Loaded, Empty, Failed> state_;
};

} // namespace corvel
