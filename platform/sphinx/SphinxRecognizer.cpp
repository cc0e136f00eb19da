#include "platform/sphinx/SphinxRecognizer.h"

#include "platform/base/Clock.h"
#include "platform/base/Log.h"
#include "platform/base/XdgPaths.h"
#include "platform/sphinx/ComposedPronunciation.h"
#include "platform/sphinx/ModelVocabulary.h"
#include "platform/sphinx/PcmWavReader.h"
#include "platform/sphinx/Resampler.h"
#include "platform/sphinx/SegmentedUtterance.h"
#include "platform/sphinx/VocabularyModel.h"

#include "platform/base/Async.h"

#include <pocketsphinx.h>
#include <sphinxbase/ckd_alloc.h>
#include <sphinxbase/cmn.h>
#include <sphinxbase/err.h>
#include <sphinxbase/feat.h>
#include <sphinxbase/ngram_model.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstdlib>
#include <cctype>
#include <condition_variable>
#include <cstdio>
#include <limits>
#include <malloc.h>
#include <mutex>
#include <sys/stat.h>
#include <unistd.h>
#include <utility>
#include <vector>

#ifndef SAYLOFT_POCKETSPHINX_MODELDIR
#define SAYLOFT_POCKETSPHINX_MODELDIR "/usr/share/pocketsphinx/model"
#endif

namespace sayloft {
namespace {

constexpr const char* packageModelDir = "/usr/share/pocketsphinx/model";
// Samples handed to the decoder at a time when decoding a file: 0.1 s, so a cancellation
// is seen within a few milliseconds of decoding.
constexpr std::size_t fileChunkSamples = 1600;
// The decoder's frames per second of audio.
constexpr double framesPerSecond = 100;
// A renewal waits this long before building, so the text of the dictation that asked for it
// is pasted before the build takes its second of processor time.
constexpr auto renewalDelay = std::chrono::seconds(2);

bool isFile(const std::string& path)
{
    struct stat info {};
    return stat(path.c_str(), &info) == 0 && S_ISREG(info.st_mode);
}

bool isDirectory(const std::string& path)
{
    struct stat info {};
    return stat(path.c_str(), &info) == 0 && S_ISDIR(info.st_mode);
}

// The search a decoder with a vocabulary runs: the installed model and the vocabulary's model.
constexpr const char* weightedSearch = "dictation";

// The two models a search with a vocabulary interpolates, by name.
constexpr const char* modelNames[] = { "installed", "vocabulary" };

// PocketSphinx wraps the model of a search in a set of its own, which maps every dictionary word
// to the model's words: given our set of two models, it is a set over a set, each with its own
// table of the 72,500 words. Once the search has been built (its word tree knows every word
// either model knows), the two models move into PocketSphinx's set, interpolated with the same
// weights, and ours is dropped: the scores are the same, one word table is gone. No word is
// ever added to the installed model: its trie cannot score words added after it was read.
void flattenSearchModels(ps_decoder_t* ps, ngram_model_t* installed, ngram_model_t* words, const float32 (&weights)[2])
{
    ngram_model_t* searchSet = ps_get_lm(ps, weightedSearch);
    if (!searchSet || ngram_model_set_count(searchSet) != 1)
        return;
    ngram_model_set_iter_t* only = ngram_model_set_iter(searchSet);
    const char* oursName = nullptr;
    ngram_model_set_iter_model(only, &oursName);
    const std::string ours = oursName ? oursName : "";
    ngram_model_set_iter_free(only);
    // The set takes the models without a reference of its own, and frees them with itself.
    ngram_model_set_add(searchSet, ngram_model_retain(installed), modelNames[0], 1.0f, TRUE);
    ngram_model_set_add(searchSet, ngram_model_retain(words), modelNames[1], 1.0f, TRUE);
    if (ngram_model_t* removed = ngram_model_set_remove(searchSet, ours.c_str(), TRUE))
        ngram_model_free(removed);
    ngram_model_set_interp(searchSet, const_cast<const char**>(modelNames), weights);
}

// Phones of a word in the decoder's dictionary.
std::optional<std::string> dictionaryPhones(ps_decoder_t* ps, const std::string& word)
{
    char* phones = ps_lookup_word(ps, word.c_str());
    if (!phones)
        return std::nullopt;
    std::string text(phones);
    ckd_free(phones);
    return text;
}

// The vocabulary's model read through a temporary file, since sphinxbase reads models only from files.
ngram_model_t* readVocabularyModel(ps_decoder_t* ps, cmd_ln_t* config, const std::string& arpa)
{
    const char* tmp = std::getenv("TMPDIR");
    std::string path = std::string(tmp && *tmp ? tmp : "/tmp") + "/sayloft-vocabulary-XXXXXX";
    const int fd = mkstemp(path.data());
    if (fd < 0)
        return nullptr;
    bool written = true;
    for (std::size_t done = 0; written && done < arpa.size();) {
        const ssize_t n = write(fd, arpa.data() + done, arpa.size() - done);
        written = n > 0;
        done += written ? static_cast<std::size_t>(n) : 0;
    }
    close(fd);
    ngram_model_t* model = written ? ngram_model_read(config, path.c_str(), NGRAM_ARPA, ps_get_logmath(ps)) : nullptr;
    unlink(path.c_str());
    return model;
}

// One PocketSphinx decoder and its configuration.
struct Decoder {
    cmd_ln_t* config = nullptr;
    ps_decoder_t* ps = nullptr;
    // The longest stretch of speech searched so far: the search keeps the tables it grew for it.
    int32_t longestFrames = 0;
    // The vocabulary it was made with (SphinxRecognizer::setVocabulary): a decoder of an older
    // one is replaced like a spent one.
    std::uint64_t vocabularyGeneration = 0;

    ~Decoder()
    {
        if (ps)
            ps_free(ps);
        if (config)
            cmd_ln_free_r(config);
    }

    // Takes over the cepstral mean that `other` has learnt from the speaker's voice and
    // microphone, so this decoder hears the next utterance as `other` would have.
    void adoptMeanFrom(Decoder& other)
    {
        cmn_t* mine = ps_get_feat(ps)->cmn_struct;
        cmn_t* theirs = ps_get_feat(other.ps)->cmn_struct;
        if (!mine || !theirs || mine->veclen != theirs->veclen)
            return;
        std::vector<mfcc_t> mean(static_cast<std::size_t>(theirs->veclen));
        cmn_live_get(theirs, mean.data());
        cmn_live_set(mine, mean.data());
    }

    // The word lattice of the last stretch stays with the decoder until its next utterance
    // starts, a few megabytes of an idle decoder for every long stretch. Starting and ending an
    // empty utterance frees it; no frame is searched, so the learnt mean stays as it is.
    void dropLattice()
    {
        if (ps_start_utt(ps) == 0)
            ps_end_utt(ps);
    }
};

} // namespace

namespace sphinx_detail {

// Decoders for reuse, and their renewal: the search keeps the tables it grew for the longest
// utterance it has decoded (about 0.2 MB per second of speech: a two-minute dictation left
// 25 MB behind), so a kept decoder that has searched a long utterance is replaced by a fresh
// one, built on the pool's own worker after a short delay. The spent decoder stays in use
// until its replacement is ready; the replacement takes over its cepstral mean.
struct DecoderPool {
    DecoderPool(SphinxModel decoderModel, double renewAfterSeconds)
        : model(std::move(decoderModel)), renewAfterFrames(framesFor(renewAfterSeconds))
    {
    }

    // Seconds as decoder frames; a limit that is not a finite positive number, or does not
    // fit, means never.
    static int32 framesFor(double seconds)
    {
        const double frames = seconds * framesPerSecond;
        if (!(frames >= 0) || frames >= static_cast<double>(std::numeric_limits<int32>::max()))
            return std::numeric_limits<int32>::max();
        return static_cast<int32>(frames);
    }

    ~DecoderPool()
    {
        {
            std::lock_guard lock(mutex);
            closing = true;
        }
        closingChanged.notify_all();
        renewals.reset(); // a renewal under way ends before the decoders go
    }

    SphinxModel model;
    const int32 renewAfterFrames;
    std::mutex mutex;
    std::vector<std::string> vocabulary; // phrases made more likely; decoders are made with it
    std::uint64_t vocabularyGeneration = 0;
    std::vector<std::unique_ptr<Decoder>> idle;
    // A fresh decoder whose spent predecessor was out on a decode: it takes the spent one's
    // place when that one comes back.
    std::unique_ptr<Decoder> standby;
    std::size_t created = 0;
    bool renewing = false;
    bool closing = false;
    std::condition_variable closingChanged;
    std::mutex creation; // PocketSphinx's logging and model loading use process-wide state
    std::mutex warming;  // one warm-up at a time: a second one waits for the first one's decoder
    std::unique_ptr<SerialQueue> renewals = std::make_unique<SerialQueue>("com.sayloft.speech-renewal");

    // Under `mutex`.
    bool isSpent(const Decoder& decoder) const
    {
        return decoder.longestFrames > renewAfterFrames || decoder.vocabularyGeneration != vocabularyGeneration;
    }

    std::unique_ptr<Decoder> create(std::string& error)
    {
        if (auto missing = model.missingPart()) {
            error = *missing;
            return nullptr;
        }
        std::vector<std::string> phrases;
        std::uint64_t generation = 0;
        {
            std::lock_guard lock(mutex);
            phrases = vocabulary;
            generation = vocabularyGeneration;
        }
        std::lock_guard lock(creation);
        err_set_logfp(nullptr); // keep the library quiet even before -logfn applies
        const std::string dictionary = dictionaryToLoad();
        auto decoder = std::make_unique<Decoder>();
        decoder->vocabularyGeneration = generation;
        // With a vocabulary the installed model is read below and joined with it, so the
        // decoder does not build a search over it alone first.
        decoder->config = cmd_ln_init(nullptr, ps_args(), TRUE,
            "-hmm", model.acousticModel.c_str(),
            "-dict", dictionary.c_str(),
            "-logfn", "/dev/null",
            // The flat-lexicon pass runs only when the utterance ends, over the whole of it:
            // it made the wait after key-up grow with the dictation's length (about 70 ms per
            // second of speech). Without it the end of an utterance costs only the lattice's
            // best path, and the word error rate on read speech is no worse.
            "-fwdflat", "no",
            static_cast<const char*>(nullptr));
        if (decoder->config && phrases.empty())
            cmd_ln_set_str_r(decoder->config, "-lm", model.languageModel.c_str());
        if (!decoder->config) {
            error = "the model configuration was refused";
            return nullptr;
        }
        decoder->ps = ps_init(decoder->config);
        if (!decoder->ps) {
            error = "the decoder could not be created";
            return nullptr;
        }
        if (!phrases.empty() && !weighVocabulary(*decoder, phrases, error))
            return nullptr;
        std::lock_guard count(mutex);
        ++created;
        return decoder;
    }

    // The decoder's search over the installed model interpolated with the vocabulary's model;
    // the vocabulary's words the dictionary lacks are added with pronunciations made of their
    // parts (a word that has none is left out, and logged).
    bool weighVocabulary(Decoder& decoder, const std::vector<std::string>& phrases, std::string& error) const
    {
        ngram_model_t* installed = ngram_model_read(decoder.config, model.languageModel.c_str(), NGRAM_AUTO, ps_get_logmath(decoder.ps));
        if (!installed) {
            error = "the language model could not be read";
            return false;
        }
        auto split = vocabularymodel::splitPhrases(phrases);
        // A written form whose lower case is a dictionary word is that word ("Anna", "Smith").
        for (auto& phrase : split) {
            for (auto& word : phrase) {
                std::string lower = word;
                std::transform(lower.begin(), lower.end(), lower.begin(), [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
                if (lower != word && !dictionaryPhones(decoder.ps, word) && dictionaryPhones(decoder.ps, lower))
                    word = std::move(lower);
            }
        }
        std::vector<std::string> unknown;
        for (const std::string& word : vocabularymodel::distinctWords(split)) {
            if (dictionaryPhones(decoder.ps, word))
                continue;
            const auto phones = pronunciation::composed(word, [&](const std::string& part) { return dictionaryPhones(decoder.ps, part); });
            if (!phones || ps_add_word(decoder.ps, word.c_str(), phones->c_str(), FALSE) < 0)
                unknown.push_back(word);
        }
        if (!unknown.empty()) {
            std::string line = "speech: no pronunciation for";
            for (const auto& word : unknown)
                line += " \"" + word + "\"";
            applog::info(line);
            std::erase_if(split, [&](const auto& phrase) {
                return std::any_of(phrase.begin(), phrase.end(), [&](const auto& w) { return std::find(unknown.begin(), unknown.end(), w) != unknown.end(); });
            });
        }
        ngram_model_t* weighted = nullptr;
        // One in ten thousand words or more often: "thanks", "two", "period".
        const int32 wellKnownScore = logmath_log(ps_get_logmath(decoder.ps), 1e-4);
        const auto wellKnown = [&](const std::string& word) {
            const int32 wid = ngram_wid(installed, word.c_str());
            const char* const words[] = { word.c_str() };
            return wid != ngram_unknown_wid(installed) && ngram_prob(installed, words, 1) >= wellKnownScore;
        };
        const std::string arpa = vocabularymodel::arpaText(split, wellKnown);
        const float32 weights[] = { static_cast<float32>(1 - model.vocabularyWeight), static_cast<float32>(model.vocabularyWeight) };
        ngram_model_t* words = arpa.empty() ? nullptr : readVocabularyModel(decoder.ps, decoder.config, arpa);
        if (words) {
            ngram_model_t* models[] = { installed, words };
            weighted = ngram_model_set_init(decoder.config, models, const_cast<char**>(modelNames), weights, 2);
        } else {
            applog::info("speech: the vocabulary's model could not be made; the installed model alone is used");
        }
        const int set = ps_set_lm(decoder.ps, weightedSearch, weighted ? weighted : installed);
        if (set == 0 && weighted)
            flattenSearchModels(decoder.ps, installed, words, weights);
        if (weighted)
            ngram_model_free(weighted);
        if (words)
            ngram_model_free(words);
        ngram_model_free(installed);
        if (set != 0 || ps_set_search(decoder.ps, weightedSearch) != 0) {
            error = "the decoder's search could not be made";
            return false;
        }
        // The library may have loaded the installed model on its own as the default search: it
        // would hold a second copy of the model.
        ps_unset_search(decoder.ps, "_default");
        return true;
    }

    // Looked up at every creation, in the cache folder of the moment: a changed model is seen,
    // and reusing the cut costs a stat and one line read against the build's half second.
    std::string dictionaryToLoad() const
    {
        if (!model.cutDictionary)
            return model.dictionary;
        auto cut = vocabulary::matched(model.languageModel, model.dictionary, (xdg::caches() + "/speech").toStdString());
        applog::info("speech: " + cut.note);
        return cut.path;
    }

    std::unique_ptr<Decoder> acquire(std::string& error)
    {
        {
            std::lock_guard lock(mutex);
            if (!idle.empty()) {
                auto decoder = std::move(idle.back());
                idle.pop_back();
                return decoder;
            }
            if (standby)
                return std::move(standby);
        }
        return create(error);
    }

    void giveBack(std::unique_ptr<Decoder> decoder)
    {
        decoder->dropLattice();
        bool renew = false;
        std::unique_ptr<Decoder> spent;
        {
            std::lock_guard lock(mutex);
            if (standby && isSpent(*decoder)) {
                standby->adoptMeanFrom(*decoder);
                spent = std::exchange(decoder, std::move(standby));
            }
            if (idle.size() < SphinxRecognizer::keptDecoders) {
                renew = isSpent(*decoder) && !renewing && !closing;
                renewing = renewing || renew;
                idle.push_back(std::move(decoder));
            }
        }
        if (renew)
            renewals->post([this] { renewSpent(); });
        spent.reset();
        decoder.reset();
        // A decode allocates its search state from the arena of the worker thread it runs on,
        // and a decoder that is not kept frees about 100 MB there; glibc returns neither to
        // the system on its own (only the top of an arena is trimmed): on the rig resident
        // memory went from 65 to 281 MB over 13 dictations, and to 152 MB with this trim
        // (197 MB with the arenas capped at two instead). Handing the free pages back takes a
        // few milliseconds, on the decode's worker, once per decode.
        malloc_trim(0);
    }

    // On the renewal worker: builds the replacement, then swaps it for the spent decoder.
    void renewSpent()
    {
        {
            std::unique_lock lock(mutex);
            if (closingChanged.wait_for(lock, renewalDelay, [this] { return closing; })) {
                renewing = false;
                return;
            }
        }
        std::string error;
        auto fresh = create(error); // on failure the spent decoder simply stays in use
        bool again = false;
        {
            std::lock_guard lock(mutex);
            renewing = false;
            const bool made = fresh != nullptr;
            const auto spent = std::find_if(idle.begin(), idle.end(), [this](const auto& d) { return isSpent(*d); });
            if (fresh && spent != idle.end()) {
                fresh->adoptMeanFrom(**spent);
                std::swap(fresh, *spent); // the spent one is freed below
            } else if (fresh && !standby) {
                standby = std::move(fresh);
            }
            // The vocabulary changed while the replacement was being made: make another.
            again = made && !closing && std::any_of(idle.begin(), idle.end(), [this](const auto& d) { return isSpent(*d); });
            renewing = again;
        }
        fresh.reset();
        malloc_trim(0);
        if (again)
            renewals->post([this] { renewSpent(); });
    }

    void setVocabulary(std::vector<std::string> phrases)
    {
        bool renew = false;
        std::unique_ptr<Decoder> outdated;
        {
            std::lock_guard lock(mutex);
            if (phrases == vocabulary)
                return;
            vocabulary = std::move(phrases);
            ++vocabularyGeneration;
            if (standby && isSpent(*standby))
                outdated = std::move(standby);
            renew = !renewing && !closing && std::any_of(idle.begin(), idle.end(), [this](const auto& d) { return isSpent(*d); });
            renewing = renewing || renew;
        }
        if (renew)
            renewals->post([this] { renewSpent(); });
    }
};

} // namespace sphinx_detail

using sphinx_detail::DecoderPool;

namespace {

// A decoder borrowed from the pool, returned when the borrower is done.
class Lease {
public:
    Lease(std::shared_ptr<DecoderPool> pool, std::unique_ptr<Decoder> decoder)
        : pool_(std::move(pool)), decoder_(std::move(decoder))
    {
    }
    ~Lease()
    {
        if (decoder_)
            pool_->giveBack(std::move(decoder_));
    }
    Lease(const Lease&) = delete;
    Lease& operator=(const Lease&) = delete;
    Decoder& operator*() const { return *decoder_; }
    Decoder* operator->() const { return decoder_.get(); }

private:
    std::shared_ptr<DecoderPool> pool_;
    std::unique_ptr<Decoder> decoder_;
};

// A dictation of a few seconds stays one utterance: the language model reads its words
// together, and the end of a short utterance costs little anyway. Cut at every pause, a 3 s
// dictation on a loaded machine came out in three stretches at brief dropouts of the
// microphone, and the short stretches lost words ("go forward ten years").
constexpr std::size_t minimumStretchSamples = 4 * 16000;


// A live decode cut at the speaker's pauses (SegmentedUtterance.h), so that the end of a long
// dictation costs what the end of a short one does.
class SphinxLiveDecode final : public LiveDecode {
public:
    SphinxLiveDecode(std::unique_ptr<Lease> lease, std::unique_ptr<Resampler> resampler, std::shared_ptr<const WrittenFormWriter> writer)
        : lease_(std::move(lease)), resampler_(std::move(resampler)), writer_(std::move(writer)), utterance_((*lease_)->ps, &(*lease_)->longestFrames, minimumStretchSamples)
    {
    }

    bool start() { return utterance_.start(); }

    bool feed(std::span<const float> samples) override
    {
        if (finished_)
            return false;
        converted_.clear();
        if (!resampler_->convert(samples, converted_))
            return false;
        return utterance_.process(converted_);
    }

    std::string finish() override
    {
        if (finished_)
            return {};
        finished_ = true;
        const double began = clock().uptime();
        converted_.clear();
        resampler_->flush(converted_);
        utterance_.process(converted_);
        const double openSeconds = static_cast<double>(utterance_.openSamples()) / 16000.0;
        std::string text = writer_->write(utterance_.finish());
        // What the end of a dictation cost, and when it began (a late start means the decoder
        // had fallen behind the microphone).
        char line[160];
        std::snprintf(line, sizeof line, "live decode finished: stretches=%zu lastStretchSeconds=%.1f finishMs=%.0f startedAtUptime=%.3f",
            utterance_.stretches(), openSeconds, (clock().uptime() - began) * 1000.0, began);
        applog::info(line);
        return text;
    }

private:
    std::unique_ptr<Lease> lease_;
    std::unique_ptr<Resampler> resampler_;
    std::shared_ptr<const WrittenFormWriter> writer_;
    SegmentedUtterance utterance_; // ends any open utterance before the lease gives the decoder back
    std::vector<int16_t> converted_;
    bool finished_ = false;
};

} // namespace

SphinxModel SphinxModel::inDirectory(const std::string& modelDir)
{
    return SphinxModel {
        modelDir + "/en-us/en-us",
        modelDir + "/en-us/en-us.lm.bin",
        modelDir + "/en-us/cmudict-en-us.dict",
    };
}

SphinxModel SphinxModel::installed()
{
    auto model = inDirectory(SAYLOFT_POCKETSPHINX_MODELDIR);
    if (model.missingPart())
        model = inDirectory(packageModelDir);
    return model;
}

std::optional<std::string> SphinxModel::missingPart() const
{
    if (!isDirectory(acousticModel) || !isFile(acousticModel + "/mdef"))
        return "acoustic model missing: " + acousticModel;
    if (!isFile(languageModel))
        return "language model missing: " + languageModel;
    if (!isFile(dictionary))
        return "dictionary missing: " + dictionary;
    return std::nullopt;
}

SphinxRecognizer::SphinxRecognizer(SphinxModel model, std::shared_ptr<const WrittenFormWriter> writer, double renewAfterSeconds)
    : pool_(std::make_shared<DecoderPool>(std::move(model), renewAfterSeconds)), writer_(std::move(writer))
{
}

SphinxRecognizer::~SphinxRecognizer() = default;

std::optional<std::string> SphinxRecognizer::ensureAssets()
{
    // The written form's word lists are read here, on the warm-up's worker, not in the first decode.
    writer_->prepare();
    // The app's warm-up and a dictation that starts during it both land here, on two workers:
    // without this wait each created a decoder (two creations before the dictation could start,
    // about 100 MB more at the peak), and the second was freed at once.
    std::lock_guard warm(pool_->warming);
    {
        std::lock_guard lock(pool_->mutex);
        if (!pool_->idle.empty() || pool_->standby)
            return std::nullopt;
    }
    std::string error;
    auto decoder = pool_->create(error);
    if (!decoder)
        return error;
    pool_->giveBack(std::move(decoder));
    return std::nullopt;
}

bool SphinxRecognizer::canConvertFrom(double sampleRate) const
{
    return Resampler::supports(sampleRate);
}

std::unique_ptr<LiveDecode> SphinxRecognizer::beginLive(double sampleRate, std::string& error)
{
    auto resampler = Resampler::create(sampleRate);
    if (!resampler) {
        error = "no converter from " + std::to_string(sampleRate) + " Hz";
        return nullptr;
    }
    auto decoder = pool_->acquire(error);
    if (!decoder)
        return nullptr;
    auto lease = std::make_unique<Lease>(pool_, std::move(decoder));
    auto live = std::make_unique<SphinxLiveDecode>(std::move(lease), std::move(resampler), writer_);
    if (!live->start()) {
        error = "the decoder refused to start";
        return nullptr;
    }
    return live;
}

FileDecode SphinxRecognizer::decodeFile(const std::string& path, const CancelToken& token)
{
    PcmWavReader reader;
    if (!reader.open(path))
        return { FileDecodeStatus::unreadable, {}, reader.error() };
    std::string error;
    auto decoder = pool_->acquire(error);
    if (!decoder)
        return { FileDecodeStatus::noDecoder, {}, error };
    Lease lease(pool_, std::move(decoder));
    // Cut at the pauses like a live decode, so a file gives the text the dictation would have.
    SegmentedUtterance utterance(lease->ps, &lease->longestFrames, minimumStretchSamples);
    if (!utterance.start())
        return { FileDecodeStatus::noDecoder, {}, "the decoder refused to start" };

    std::vector<int16_t> chunk;
    while (reader.read(chunk, fileChunkSamples)) {
        if (token.isCancelled())
            return { FileDecodeStatus::cancelled, {}, {} };
        if (!utterance.process(chunk))
            break;
    }
    std::string text = writer_->write(utterance.finish());
    if (!reader.error().empty())
        return { FileDecodeStatus::unreadable, {}, reader.error() };
    return { FileDecodeStatus::decoded, std::move(text), {} };
}

void SphinxRecognizer::setVocabulary(std::vector<std::string> phrases)
{
    pool_->setVocabulary(std::move(phrases));
}

std::size_t SphinxRecognizer::decodersCreated() const
{
    std::lock_guard lock(pool_->mutex);
    return pool_->created;
}

std::size_t SphinxRecognizer::idleDecoders() const
{
    std::lock_guard lock(pool_->mutex);
    return pool_->idle.size() + (pool_->standby ? 1 : 0);
}

bool SphinxRecognizer::renewalPending() const
{
    std::lock_guard lock(pool_->mutex);
    return pool_->renewing || pool_->standby || std::any_of(pool_->idle.begin(), pool_->idle.end(), [this](const auto& d) {
        return pool_->isSpent(*d);
    });
}

} // namespace sayloft
