/*
 * Defines the fixed vocabulary: the global flags, the global options and the command table. Each
 * is built once as a function-local static and returned by reference, so the pointer that find
 * returns stays valid for the rest of the run. Each row gives a name, summary, usage line, flags,
 * value options and the range of positional counts.
 */
#include "cli/ArgumentParser.h"

namespace corvel {

const std::set<std::string>& ArgumentParser::globalFlags() {
    // "version" is a global flag and also a value option of several rows; longOption checks
    // options first, so after "info" "--version 1.2.0" takes a value, while before any command
    // word it stays a flag.
    static const std::set<std::string> flags{"json", "help", "version", "offline"};
    return flags;
}

const std::set<std::string>& ArgumentParser::globalOptions() {
    static const std::set<std::string> options{"registry", "cwd", "timeout", "public-key"};
    return options;
}

const std::vector<CommandRow>& ArgumentParser::commands() {
    // This order is the order of the general help and of find's search. Each range is {least,
    // most} positionals: {1, 64} means one to sixty-four ids, {0, 0} none.
    static const std::vector<CommandRow> table{
        {"init",
         "Create corvel.json for this project.",
         "corvel init [--path <dir>] [--themes-path <dir>] [--force]",
         {"force"},
         {"path", "themes-path"},
         {0, 0}},
        {"list",
         "List registry components or themes.",
         "corvel list [--category <name>] [--kind <kind>] [--installed] [--themes]",
         {"installed", "themes"},
         {"category", "kind"},
         {0, 0}},
        {"info",
         "Show the manifest of a component.",
         "corvel info <id> [--version <x.y.z>]",
         {},
         {"version"},
         {1, 1}},
        {"add",
         "Install components and their dependencies as source files.",
         "corvel add <id>\u2026 [--version <x.y.z>] [--dry-run] [--overwrite] [--write-incoming]",
         {"dry-run", "overwrite", "write-incoming"},
         {"version"},
         {1, 64}},
        // "version" is accepted here although the usage line does not show it.
        {"theme add",
         "Install theme files.",
         "corvel theme add <id>\u2026 [--dry-run] [--overwrite]",
         {"dry-run", "overwrite"},
         {"version"},
         {1, 64}},
        {"theme list", "List registry themes.", "corvel theme list", {}, {}, {0, 0}},
        {"diff",
         "Show local changes against the installed registry version.",
         "corvel diff [<id>\u2026]",
         {},
         {},
         {0, 64}},
        {"update",
         "Update installed components without overwriting local changes.",
         "corvel update [<id>\u2026] [--version <x.y.z>] [--dry-run] [--overwrite] [--write-incoming]",
         {"dry-run", "overwrite", "write-incoming"},
         {"version"},
         {0, 64}},
        {"remove",
         "Remove installed components, keeping modified files.",
         "corvel remove <id>\u2026 [--dry-run] [--force] [--prune]",
         {"dry-run", "force", "prune"},
         {},
         {1, 64}},
        {"doctor", "Check the project, the configuration and the registry.", "corvel doctor", {}, {}, {0, 0}},
        {"verify",
         "Check installed files against the lock file.",
         "corvel verify [--strict]",
         {"strict"},
         {},
         {0, 0}},
        {"export",
         "Export installed themes as Swift or JSON.",
         "corvel export --format <swift|json> [--theme <id>] [--output <dir>] [--overwrite]",
         {"overwrite"},
         {"format", "theme", "output"},
         {0, 0}},
    };
    return table;
}

// Linear scan with an exact, case-sensitive match; "theme" alone matches no row, so the parser
// handles it itself.
const CommandRow* ArgumentParser::find(const std::string& name) {
    for (const CommandRow& row : commands()) {
        if (row.name == name)
            return &row;
    }
    // The parser turns null into an unknown-command error.
    return nullptr;
}

} // namespace corvel
