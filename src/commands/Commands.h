#pragma once
// The operations behind the command words. Each takes the run's context and
// returns its complete report, or throws; none of them prints anything.

#include "cli/CommandOutput.h"
#include "client/CommandContext.h"

namespace corvel::Commands {

/// init: writes corvel.json from the detected layout and the options.
CommandOutput initialize(const CommandContext& context);
/// list (themesOnly false) and theme list (themesOnly true).
CommandOutput list(const CommandContext& context, bool themesOnly);
CommandOutput info(const CommandContext& context);
/// add (update false) and update (update true): plan, show, and apply in one transaction.
CommandOutput add(const CommandContext& context, bool update);
/// remove: deletes the unmodified files of installed components and drops them from the lock.
CommandOutput remove(const CommandContext& context);
CommandOutput diff(const CommandContext& context);
CommandOutput verify(const CommandContext& context);
CommandOutput doctor(const CommandContext& context);
CommandOutput themeAdd(const CommandContext& context);
CommandOutput export_(const CommandContext& context);

} // namespace corvel::Commands
