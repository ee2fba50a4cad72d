// Publishes the example registry into a fresh directory: every release of
// examples/registry in turn, signed with the private key of the key file
// (made on the first run, reused by every later one), and writes the matching
// public key to a file of its own.
//
//     publish_example_registry <examples/registry> <output directory> <public key file> <private key file>

#include <exception>
#include <filesystem>
#include <iostream>

#include "ExampleKey.h"
#include "ExampleRelease.h"
#include "base/AtomicFile.h"
#include "registry/RegistryBuilder.h"
#include "registry/RegistrySignature.h"

namespace {

void publish(const std::filesystem::path& examples, const std::filesystem::path& output,
             const std::filesystem::path& publicKeyFile, const std::filesystem::path& privateKeyFile) {
    using namespace corvel;
    const example::Publisher publisher = example::readPublisher(examples);
    const std::string key = example::privateKey(privateKeyFile);

    // A failed run leaves no key that would pass for the registry's.
    std::filesystem::remove(publicKeyFile);
    std::filesystem::remove_all(output);
    for (const auto& path : publisher.releases) {
        const example::Release release = example::readRelease(examples, path);
        std::vector<RegistryItemSource> items;
        for (const auto& item : release.items)
            items.push_back(example::itemSource(examples, item));
        std::vector<RegistryThemeSource> themes;
        for (const auto& theme : release.themes)
            themes.push_back(example::themeSource(examples, theme));
        const RegistryBuilder builder(output, publisher.name, publisher.homepage, publisher.license,
                                      release.version, release.date, publisher.platforms, publisher.minimumOS,
                                      false);
        builder.build(items, themes, key);
    }
    if (publicKeyFile.has_parent_path())
        std::filesystem::create_directories(publicKeyFile.parent_path());
    corvel::AtomicFile::write(publicKeyFile, RegistrySignature::publicKey(key) + "\n");
}

} // namespace

int main(int argc, char** argv) {
    if (argc != 5) {
        std::cerr
            << "usage: publish_example_registry <examples/registry> <output directory> <public key file> "
               "<private key file>\n";
        return 2;
    }
    try {
        publish(argv[1], argv[2], argv[3], argv[4]);
    } catch (const std::exception& error) {
        std::cerr << "publish_example_registry: " << error.what() << "\n";
        return 1;
    }
    return 0;
}
