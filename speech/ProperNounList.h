#pragma once
// Words always written with a capital, read from Debian's word list (wamerican's
// /usr/share/dict/american-english): an entry that appears only capitalised is a proper noun
// ("Sarah", "London", "NASA"); one that also appears in lower case ("John"/"john",
// "Will"/"will") is only a possible name. Kept as one block of text with sorted offsets, so
// a few hundred KB for the whole list. Building reads a file and may block: the installed list is
// built once, on first use, by the recogniser's worker threads. A built list is immutable and
// may be read from any thread.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace sayloft {

class ProperNounList {
public:
    static constexpr const char* installedPath = "/usr/share/dict/american-english";

    // How a word appears in the list.
    enum class Kind {
        alwaysCapital, // only capitalised: a proper noun
        alsoLowercase, // capitalised and lower case both: a name only where the context says so
    };

    struct Entry {
        std::string_view written; // the list's spelling ("McDonald", "Sarah's")
        Kind kind = Kind::alwaysCapital;
    };

    ProperNounList() = default;

    // The list from the word list's text, one word a line. Lines with characters other than
    // ASCII letters and apostrophes, and one- and two-letter entries, are left out: the
    // recogniser writes none of them as a name.
    static ProperNounList fromText(std::string_view text);
    // The installed list, read once for the life of the process; empty when the file is missing.
    static const ProperNounList& installed();

    // The capitalised spelling of a recognised word, if the list has one. Of two spellings
    // ("Sam", "SAM") the all-capitals one only for a word the recogniser wrote in capitals.
    std::optional<Entry> find(std::string_view word) const;
    std::size_t size() const { return offsets_.size(); }

private:
    std::string written_;               // the kept entries, each followed by '\n'
    std::vector<uint32_t> offsets_;     // start of each entry, sorted by the lower-case form (spellings of one word adjacent)
    std::vector<bool> alsoLowercase_;   // per offset
};

} // namespace sayloft
