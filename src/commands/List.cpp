// list and theme list: the components (or themes) of the registry index, one
// line each, marked when the project's lock holds them. Changes nothing; works
// without corvel.json and with a damaged lock.

#include <string>
#include <vector>

#include "base/Joined.h"
#include "base/UnicodeText.h"
#include "cli/RegistryText.h"
#include "commands/CommandSteps.h"
#include "commands/Commands.h"
#include "registry/RegistryValidator.h"
#include "registry/TextOrder.h"

namespace corvel::Commands {
namespace {

// The check mark marks an installed entry, and mark() gives a single space otherwise, so every
// line opens with one mark and one separating space.
const char* const kInstalledMark = "\u2713";

std::string mark(bool installed) {
    return installed ? kInstalledMark : " ";
}

// Lists the index's themes in index order. The text line pads or cuts the id to 22 and the latest
// version to 8, and clips the summary to 90. The JSON entry carries the full name and summary,
// which the text line leaves out or shortens.
CommandOutput themes(const RegistryIndex& index, const ProjectLock& lock) {
    std::string text;
    JSONValue::Array entries;
    for (const RegistryIndexEntry& theme : index.themes) {
        // A theme counts as installed when the lock holds its id at any version; the locked
        // version is not compared with latest.
        const bool installed = lock.theme(theme.id) != nullptr;
        text += mark(installed) + " " + CommandSteps::padOrCut(theme.id, 22) + " " +
                CommandSteps::padOrCut(theme.latest, 8) + " " + RegistryText::clip(theme.summary, 90) + "\n";
        entries.push_back(JSONValue::object({{"id", theme.id},
                                             {"name", theme.name},
                                             {"latest", theme.latest},
                                             {"installed", installed},
                                             {"summary", theme.summary}}));
    }
    // Only the text is replaced by the message; the JSON still carries "themes" as an empty array,
    // and the exit code stays success.
    if (entries.empty())
        text = "No theme in the registry.\n";
    return CommandOutput(std::move(text), JSONValue::object({{"themes", JSONValue(std::move(entries))}}),
                         ExitCode::success);
}

// The distinct categories of the index's components, in ascending order; of
// two canonically equal spellings the first in the index stands for both.
std::vector<std::string> categories(const RegistryIndex& index) {
    // Components without a category add nothing, so an index without categories yields an empty
    // list.
    std::vector<std::string> all;
    for (const RegistryIndexEntry& item : index.items)
        if (item.category)
            all.push_back(*item.category);
    // Duplicates are dropped below only by comparing with the last kept entry, so they must be
    // brought together first. For example, ["forms", "buttons", "forms"] sorts to ["buttons",
    // "forms", "forms"] and keeps ["buttons", "forms"].
    TextOrder::stableSort(all);
    std::vector<std::string> distinct;
    for (std::string& category : all)
        if (distinct.empty() || !UnicodeText::canonicallyEqual(distinct.back(), category))
            distinct.push_back(std::move(category));
    return distinct;
}

// Compares with canonical equality rather than bytes, so a filter spelled in another Unicode
// normalization still matches a known category.
bool contains(const std::vector<std::string>& texts, const std::string& text) {
    for (const std::string& candidate : texts)
        if (UnicodeText::canonicallyEqual(candidate, text))
            return true;
    return false;
}

// The filters are tested only once the index is known, so an unreachable
// registry is reported whatever they say.
void checkFilters(const RegistryIndex& index, const std::optional<std::string>& kind,
                  const std::optional<std::string>& category) {
    // The kind must appear in the validator's set as given. The error lists every known kind,
    // joined with commas.
    if (kind && !RegistryValidator::knownKinds().contains(*kind)) {
        const std::vector<std::string> kinds(RegistryValidator::knownKinds().begin(),
                                             RegistryValidator::knownKinds().end());
        throw CommandSteps::usage("Unknown kind \"" + RegistryText::clip(*kind, RegistryText::messageLimit) +
                                  "\". Kinds: " + joined(kinds, ", ") + ".");
    }
    if (category) {
        // The known categories come from the index itself, so against an index without categories
        // every --category value is refused.
        const std::vector<std::string> known = categories(index);
        if (!contains(known, *category))
            throw CommandSteps::usage("Unknown category \"" +
                                      RegistryText::clip(*category, RegistryText::messageLimit) +
                                      "\". Categories: " + joined(known, ", ") + ".");
    }
}

CommandOutput components(const RegistryIndex& index, const ProjectLock& lock,
                         const ParsedArguments& arguments) {
    const std::optional<std::string> kind = arguments.option("kind");
    const std::optional<std::string> category = arguments.option("category");
    const bool installedOnly = arguments.flag("installed");
    // Runs before any line is built, so a bad filter ends in a usage error rather than "No
    // matching component".
    checkFilters(index, kind, category);

    std::string text;
    JSONValue::Array entries;
    for (const RegistryIndexEntry& item : index.items) {
        // When a category filter is given, components without a category never match it.
        if (category && !(item.category && UnicodeText::canonicallyEqual(*item.category, *category)))
            continue;
        if (kind && !UnicodeText::canonicallyEqual(item.kind, *kind))
            continue;
        // One lookup serves the --installed filter, the mark and the JSON "installed" value.
        const LockedItem* locked = lock.item(item.id);
        if (installedOnly && locked == nullptr)
            continue;
        // The category is neither padded nor cut, and "-" stands in when the component has none.
        text += mark(locked != nullptr) + " " + CommandSteps::padOrCut(item.id, 26) + " " +
                CommandSteps::padOrCut(item.latest, 8) + " " + CommandSteps::padOrCut(item.kind, 18) + " " +
                item.category.value_or("-") + "\n";
        // Unlike the theme listing, "installed" here is the locked version, or null when the
        // component is not in the lock.
        entries.push_back(JSONValue::object({{"id", item.id},
                                             {"name", item.name},
                                             {"kind", item.kind},
                                             {"category", JSONValue::optional(item.category)},
                                             {"latest", item.latest},
                                             {"installed", locked ? JSONValue(locked->version) : JSONValue()},
                                             {"summary", item.summary}}));
    }
    if (entries.empty())
        text = "No matching component.\n";
    return CommandOutput(std::move(text), JSONValue::object({{"items", JSONValue(std::move(entries))}}),
                         ExitCode::success);
}

} // namespace

// The command theme list passes themesOnly; otherwise the --themes flag chooses the theme listing.
CommandOutput list(const CommandContext& context, bool themesOnly) {
    const RegistryClient client = CommandSteps::toleratedClient(context);
    const RegistryIndex index = client.index();
    // The lock is loaded after the index, against the identity the client reports for the
    // registry.
    const ProjectLock lock = CommandSteps::toleratedLock(context, client.identity());
    if (themesOnly || context.arguments.flag("themes"))
        return themes(index, lock);
    return components(index, lock, context.arguments);
}

} // namespace corvel::Commands
