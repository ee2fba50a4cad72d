// The transaction journal as a roll-back finds it on disk: any bytes decode
// to a journal or to nothing, and a decoded journal re-encodes to one that
// decodes the same.

#include "FuzzSupport.h"
#include "install/FileTransaction.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    using namespace corvel;
    using Journal = FileTransaction::Journal;
    const auto journal = Journal::decode(fuzz::bytesOf(data, size));
    if (!journal)
        return 0;
    const std::string written = journal->encode();
    const auto again = Journal::decode(written);
    fuzz::require(again.has_value(), "an encoded journal decodes");
    fuzz::require(*again == *journal, "an encoded journal decodes to the same entries");
    fuzz::require(again->encode() == written, "the journal's text is a fixed point");
    return 0;
}
