#pragma once
// The switches an install or update plan obeys. Built with designated
// initialisers, so that each switch is named where it is set.

namespace corvel {

struct InstallOptions {
    /// A file changed locally is replaced; its current content is saved beside it as "<path>.orig".
    bool overwrite = false;
    /// A file changed locally stays; the registry version is written beside it as "<path>.incoming".
    bool writeIncoming = false;
    /// A component named without a version keeps its locked version instead of moving to the latest.
    bool preferInstalledVersion = true;

    friend bool operator==(const InstallOptions&, const InstallOptions&) = default;
};

} // namespace corvel
