// The transaction journal and the list of changes as a roll-back finds them on
// disk: any bytes decode to a journal or to nothing, a decoded journal
// re-encodes to one that decodes the same, and sealed as a list of changes it
// reads back with the checksum of exactly those entries.

#include "FuzzSupport.h"
#include "install/FileTransaction.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    using namespace corvel;
    using Journal = FileTransaction::Journal;
    std::optional<std::string> seal; // read as the list of changes is read
    const auto journal = Journal::decode(fuzz::bytesOf(data, size), &seal);
    if (!journal)
        return 0;
    const std::string written = journal->encode();
    const auto again = Journal::decode(written);
    fuzz::require(again.has_value(), "an encoded journal decodes");
    fuzz::require(*again == *journal, "an encoded journal decodes to the same entries");
    fuzz::require(again->encode() == written, "the journal's text is a fixed point");
    std::optional<std::string> resealed;
    const auto sealed = Journal::decode(journal->encodeSealed(), &resealed);
    fuzz::require(sealed == journal && resealed && journal->isSealedBy(*resealed),
                  "a sealed list reads back sealed by its own checksum");
    return 0;
}
