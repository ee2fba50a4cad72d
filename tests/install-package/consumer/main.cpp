// A small application of the installed kit: prints the French title of the
// retry button, then reads a theme file, encodes the theme again and checks
// that the new text decodes to the same theme.
//
//     velin_hello <theme file>

#include <fstream>
#include <iostream>
#include <string>

#include "kit/VelinL10n.h"
#include "kit/VelinThemeCodec.h"

int main(int argc, char** argv) {
    if (argc != 2) {
        std::cerr << "usage: velin_hello <theme file>\n";
        return 2;
    }
    std::cout << corvel::VelinL10n::string(corvel::VelinL10n::Key::retry, "fr") << "\n";

    std::ifstream file(argv[1], std::ios::binary);
    if (!file) {
        std::cerr << "velin_hello: cannot open " << argv[1] << "\n";
        return 1;
    }
    // One byte past the limit, so that the codec can tell a file too large.
    std::string bytes(corvel::VelinThemeCodec::maximumBytes + 1, '\0');
    file.read(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    bytes.resize(static_cast<std::size_t>(file.gcount()));
    try {
        const corvel::VelinTheme theme = corvel::VelinThemeCodec::decode(bytes);
        const std::string encoded = corvel::VelinThemeCodec::encode(theme);
        if (corvel::VelinThemeCodec::decode(encoded) != theme) {
            std::cerr << "velin_hello: the theme changed on its way through the codec\n";
            return 1;
        }
        std::cout << theme.id.rawValue << " (" << theme.name
                  << "): decoded, encoded and decoded again unchanged\n";
    } catch (const corvel::VelinThemeError& error) {
        std::cerr << "velin_hello: " << error.description() << "\n";
        return 1;
    }
    return 0;
}
