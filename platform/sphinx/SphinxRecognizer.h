#pragma once
// The recogniser on PocketSphinx with Debian's US English model. Decoders take most of a second
// and about 80 MB to create, so they are created on demand and kept in a small pool for the
// life of the process; each decode holds one, since a decoder is not thread-safe. A kept
// decoder that has searched a stretch of speech longer than renewAfterSeconds is replaced by a
// fresh one on the pool's own worker ("com.sayloft.speech-renewal"), a few seconds after it came
// back; decodes meanwhile keep using it. The words, timed by the decoder's segments, from a
// decode cut at the speaker's pauses (SegmentedUtterance.h), live or from a file alike, come
// back in the written form of the writer it was given; the writer is prepared by the first
// ensureAssets, on the engine's worker. The words people dictate can be made more likely
// (setVocabulary): a decoder made with an older vocabulary is replaced like a spent one, on the
// same worker, so a change reaches the next dictation after it without holding it up.
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/SpeechRecognizer.h"
#include "platform/WrittenFormWriter.h"

namespace sayloft {

namespace sphinx_detail {
struct DecoderPool;
}

// Where the model's three parts live.
struct SphinxModel {
    std::string acousticModel; // folder with mdef, means, variances, ...
    std::string languageModel; // en-us.lm.bin
    std::string dictionary;    // cmudict-en-us.dict
    // Load only the dictionary's words that the language model knows, from a cut kept in the
    // user's cache (ModelVocabulary.h): the same words for the same speech, 13 MB less.
    bool cutDictionary = true;
    // The vocabulary's share of the interpolated model (SphinxRecognizer::setVocabulary).
    double vocabularyWeight = 0.05;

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
    // Utterances longer than this leave search tables behind that are worth a fresh decoder
    // (a 21-second one leaves about 6 MB, a two-minute one 25 MB).
    static constexpr double defaultRenewAfterSeconds = 30;

    SphinxRecognizer(SphinxModel model, std::shared_ptr<const WrittenFormWriter> writer,
        double renewAfterSeconds = defaultRenewAfterSeconds);
    ~SphinxRecognizer() override;

    std::optional<std::string> ensureAssets() override;
    bool canConvertFrom(double sampleRate) const override;
    std::unique_ptr<LiveDecode> beginLive(double sampleRate, std::string& error) override;
    FileDecode decodeFile(const std::string& path, const CancelToken& token) override;

    // Phrases made more likely in every decoder made from now on ("comma", "semicolon", "number
    // two", "best regards", the user's own words), interpolated with the installed model; words
    // the dictionary lacks get pronunciations made of their parts. Decoders of the old phrases are
    // replaced on the renewal worker, a few seconds later. An empty list weighs nothing. Any thread.
    void setVocabulary(std::vector<std::string> phrases);

    // Decoders created so far, those now idle in the pool, and whether a spent decoder is
    // still waiting for its replacement (for measurements and tests).
    std::size_t decodersCreated() const;
    std::size_t idleDecoders() const;
    bool renewalPending() const;

private:
    std::shared_ptr<sphinx_detail::DecoderPool> pool_;
    std::shared_ptr<const WrittenFormWriter> writer_;
};

} // namespace sayloft
