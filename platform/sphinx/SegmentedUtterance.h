#pragma once
// One utterance fed to a PocketSphinx decoder and decoded in stretches cut at the speaker's
// pauses: when the decoder's voice activity detector reports the end of speech (half a second
// of silence) or 0.15 s of exact digital silence has been fed, the stretch's utterance is
// ended, its words are taken and a new utterance starts. The lattice's best path, which grows with an utterance's length, is then found for
// every earlier stretch while the speaker goes on, and only the last stretch is left for the
// end. The words of all stretches come back in order, timed as one utterance would give them,
// so the written form is composed once over all of them.
// Not thread-safe: used only by the thread that holds the decoder; calls block on decoding.
#include "platform/WordSegment.h"

#include <pocketsphinx.h>

#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

namespace sayloft {

class SegmentedUtterance {
public:
    // The decoder stays the caller's; it must outlive this object and have no utterance open.
    // `longestStretchFrames`, when given, is raised to the frames of each stretch ended (the
    // decoder's search keeps the tables it grew for its longest one); it must outlive this too.
    // A pause ends a stretch only once the stretch holds `minimumStretchSamples` of audio.
    explicit SegmentedUtterance(ps_decoder_t* decoder, int32_t* longestStretchFrames = nullptr,
        std::size_t minimumStretchSamples = 0)
        : ps_(decoder), longestStretchFrames_(longestStretchFrames), minimumStretchSamples_(minimumStretchSamples)
    {
    }
    ~SegmentedUtterance();
    SegmentedUtterance(const SegmentedUtterance&) = delete;
    SegmentedUtterance& operator=(const SegmentedUtterance&) = delete;

    // Opens the first stretch; false when the decoder refuses.
    bool start();
    // Feeds 16 kHz samples; false when the decoder refuses them (the words so far are kept).
    // The decoder is fed whole 10 ms frames counted from the utterance's first sample, the rest
    // held for the next call, so the words and their times depend on the samples alone, never
    // on how they were split into calls (how the audio arrived).
    bool process(std::span<const int16_t> samples);
    // Ends the last stretch and gives every word of the utterance. Should any stretch's words
    // lack timing, all of them come without it, as for one utterance. Later calls give nothing.
    std::vector<WordSegment> finish();

    // Stretches ended so far, the last one included once finished, and the samples fed to
    // the stretch now open (for measurements).
    std::size_t stretches() const { return stretches_; }
    std::size_t openSamples() const { return openSamples_; }

private:
    // One frame's samples (fewer only at the end) to the decoder; a pause ends the stretch.
    bool step(std::span<const int16_t> samples);
    void endStretch();
    // Ends the decoder's utterance; false when it refuses.
    bool endUtterance();

    ps_decoder_t* ps_;
    int32_t* longestStretchFrames_;
    std::size_t minimumStretchSamples_;
    std::vector<WordSegment> words_;
    std::vector<int16_t> pending_; // the start of the next frame, fewer samples than one
    std::size_t stretches_ = 0;
    std::size_t openSamples_ = 0;
    int lastFrame_ = -1; // the last frame of the stretches so far, as one utterance numbers it
    bool open_ = false;
    bool inSpeech_ = false;
    std::size_t zeroRun_ = 0; // exact zeros fed last, in a row
    bool timingLost_ = false;
};

} // namespace sayloft
