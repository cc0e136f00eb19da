#pragma once
// The recogniser on PocketSphinx with Debian's US English model. Decoders take most of a second
// and about 100 MB to create, so they are created on demand and kept in a small pool for the
// life of the process; each decode holds one, since a decoder is not thread-safe. The words
// come back in written form (WrittenForm.h), timed by the decoder's segments, from a decode cut
// at the speaker's pauses (SegmentedUtterance.h), live or from a file alike; the name list
// behind the capitals is read by the first ensureAssets, on the engine's worker.
#include <memory>
#include <optional>
#include <string>

#include "platform/SpeechRecognizer.h"

namespace sayloft {

namespace sphinx_detail {
struct DecoderPool;
}

// Where the model's three parts live.
struct SphinxModel {
    std::string acousticModel; // folder with mdef, means, variances, ...
    std::string languageModel; // en-us.lm.bin
    std::string dictionary;    // cmudict-en-us.dict

    // The installed en-us model (pocketsphinx-en-us), found through the model folder the
    // build recorded, else the package's standard folder.
    static SphinxModel installed();
    // The model folders under a model directory laid out like the package's.
    static SphinxModel inDirectory(const std::string& modelDir);
    // Nothing when every part is present, otherwise which one is missing.
    std::optional<std::string> missingPart() const;
};

class SphinxRecognizer final : public SpeechRecognizer {
public:
    // Idle decoders kept for reuse: one, since nearly every decode runs alone. Decodes that
    // overlap (a file while a live session runs) create another, freed when it is handed back.
    static constexpr std::size_t keptDecoders = 1;

    explicit SphinxRecognizer(SphinxModel model);
    ~SphinxRecognizer() override;

    // The process-wide recogniser on the installed model: its decoders stay loaded for the
    // life of the process, which is what the engine's warm-up relies on.
    static std::shared_ptr<SphinxRecognizer> shared();

    std::optional<std::string> ensureAssets() override;
    bool canConvertFrom(double sampleRate) const override;
    std::unique_ptr<LiveDecode> beginLive(double sampleRate, std::string& error) override;
    FileDecode decodeFile(const std::string& path, const CancelToken& token) override;

    // Decoders created so far, and those now idle in the pool (for measurements).
    std::size_t decodersCreated() const;
    std::size_t idleDecoders() const;

private:
    std::shared_ptr<sphinx_detail::DecoderPool> pool_;
};

} // namespace sayloft
