#include "kit/VelinTheme.h"

namespace corvel {

// Only the default theme of the environment so far; the other built-in
// themes come with their own change, which replaces this file.
const VelinTheme& VelinTheme::system() {
    static const VelinTheme value("system", "System",
                                  "System colours and accent. The safest choice inside an existing app.");
    return value;
}

} // namespace corvel
