#pragma once
// The on-device recogniser behind the speech engine: model check, live decodes fed buffer by
// buffer, and decodes of recorded WAV files. Every call here may block (model loading,
// decoding): the engine makes them on its worker threads, never on the main thread.
#include <memory>
#include <optional>
#include <span>
#include <string>

#include "platform/base/Async.h"

namespace sayloft {

// One live decode. Audio goes in as it is captured, so that little is left at the end.
// Not thread-safe: one worker feeds it and finishes it.
class LiveDecode {
public:
    virtual ~LiveDecode() = default;
    // Converts one captured buffer (mono float samples at the rate given to beginLive) to the
    // recogniser's format and decodes it. False when it could not be converted (skipped).
    virtual bool feed(std::span<const float> samples) = 0;
    // Ends the utterance and gives the recognised words in written form: sentences with capitals
    // and marks, names capitalised (empty when nothing was heard). Nothing may be fed afterwards.
    virtual std::string finish() = 0;
};

// How a file decode ended.
enum class FileDecodeStatus {
    decoded,    // the whole file was decoded (the text may be empty)
    cancelled,  // stopped between chunks because the token was cancelled
    unreadable, // missing, unreadable or not a 16 kHz mono 16-bit PCM WAV file
    noDecoder,  // the model is missing or no decoder could be created
};

struct FileDecode {
    FileDecodeStatus status = FileDecodeStatus::decoded;
    std::string text;   // the words in written form when decoded
    std::string detail; // why, when unreadable or without a decoder
};

class SpeechRecognizer {
public:
    virtual ~SpeechRecognizer() = default;

    // The model files exist and a decoder can be created (one is created and kept for the
    // next decode; a call made while another is creating one waits for that one instead).
    // Nothing when ready, otherwise the reason.
    virtual std::optional<std::string> ensureAssets() = 0;

    // True when buffers at this sample rate can be converted to the recogniser's format.
    virtual bool canConvertFrom(double sampleRate) const = 0;

    // Starts a live decode of mono float buffers at `sampleRate`, taking a decoder from the
    // pool (creating one when all are busy). Null, with the reason in `error`, when none can be had.
    virtual std::unique_ptr<LiveDecode> beginLive(double sampleRate, std::string& error) = 0;

    // Decodes a 16 kHz mono 16-bit PCM WAV file, checking `token` between chunks.
    virtual FileDecode decodeFile(const std::string& path, const CancelToken& token) = 0;
};

} // namespace sayloft
