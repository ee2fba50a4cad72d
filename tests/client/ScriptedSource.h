#pragma once
// A registry source for tests: answers from a map of paths, or throws what the
// test set for a path, and counts every fetch.

#include <cstdint>
#include <exception>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "client/RegistrySource.h"

namespace corvel::test {

class ScriptedSource : public RegistrySource {
  public:
    explicit ScriptedSource(std::string identity = "scripted:registry") : identity_(std::move(identity)) {}

    std::map<std::string, std::string> files;
    /// Failures by path; a path listed here throws what the function throws.
    std::map<std::string, std::function<void()>> failures;
    /// Every path fetched, in order.
    std::vector<std::string> fetched;

    std::string identity() const override { return identity_; }

    std::string fetch(const std::string& path, int64_t) override {
        fetched.push_back(path);
        if (const auto failure = failures.find(path); failure != failures.end())
            failure->second();
        return files.at(path);
    }

  private:
    std::string identity_;
};

} // namespace corvel::test
