// Prints the French text of one key as an application linked with the kit
// finds it, for the test that runs it from an installed layout.

#include <cstdio>

#include "kit/VelinL10n.h"

int main() {
    const std::string text = corvel::VelinL10n::string(corvel::VelinL10n::Key::close, "fr");
    std::fwrite(text.data(), 1, text.size(), stdout);
    return 0;
}
