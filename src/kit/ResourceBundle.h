#pragma once
// The kit's resource bundle: a folder named "corvel-kit_CorvelCore.bundle"
// with one folder per localisation ("en.lproj", "fr.lproj"), each holding that
// localisation's string tables as JSON objects of key → text ("VelinKit.json").
//
// A missing bundle, localisation, table or key is never an error: the text
// asked for falls back to the value the caller names.

#include <cstddef>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace corvel {

class ResourceBundle {
  public:
    static constexpr std::string_view folderName = "corvel-kit_CorvelCore.bundle";
    /// For a diagnostic by the application: the module bundle was not found
    /// (the application was packaged without the kit's resources).
    static constexpr std::string_view notFoundMessage = "unable to find bundle named corvel-kit_CorvelCore";
    /// The localisation used when the user's language has none.
    static constexpr std::string_view developmentLocalization = "en";
    /// At most this many localisation folders are taken from a bundle.
    static constexpr std::size_t maximumLocalizations = 256;
    /// A table file larger than this counts as missing.
    static constexpr std::size_t maximumTableBytes = 1'048'576;

    /// A bundle with no folder: it has no localisations and no tables.
    ResourceBundle();

    /// The bundle in `folder` when that is a directory; none otherwise.
    static std::optional<ResourceBundle> open(const std::filesystem::path& folder);

    /// The bundle "corvel-kit_CorvelCore.bundle" inside the first candidate
    /// folder that has it; the empty bundle when none does.
    static ResourceBundle find(const std::vector<std::filesystem::path>& candidates);

    /// The kit's own bundle, found on first use and kept for the life of the
    /// process. It is looked for in "<executable's directory>/../share/corvel-kit",
    /// then in the executable's directory itself, then in the folder the kit was
    /// installed to. When none has it, this is the empty bundle, so that every
    /// text falls back to its key.
    static const ResourceBundle& module();

    /// Makes `module()` return `bundle` (owned by the caller) until called
    /// again with null. For tests only.
    static void useForTesting(const ResourceBundle* bundle);

    const std::optional<std::filesystem::path>& folder() const { return folder_; }

    /// Whether the bundle has the localisation's folder. Only a non-empty name
    /// of ASCII letters, digits, "_" and "-" can name one.
    bool hasLocalization(std::string_view localization) const;

    /// The localisation for the language of the current messages locale
    /// (localizationFor of LC_MESSAGES).
    std::string preferredLocalization() const;

    /// The localisation for the language of a locale name ("fr" for
    /// "fr_FR.UTF-8" or "fr@euro") when the bundle has it, else "en".
    std::string localizationFor(std::string_view localeName) const;

    /// The text of `key` in the table `table` of the localisation; `fallback`
    /// when the localisation, the table or the key is missing. Tables are read
    /// once and kept.
    std::string localizedString(std::string_view key, std::string_view fallback, std::string_view table,
                                std::string_view localization) const;

  private:
    struct Contents;

    std::optional<std::filesystem::path> folder_;
    std::shared_ptr<Contents> contents_;
};

} // namespace corvel
