#include "platform/sphinx/SegmentedUtterance.h"

#include "platform/sphinx/SphinxWordTimes.h"

#include <algorithm>

namespace sayloft {
namespace {

// Samples fed at a time: one 10 ms frame at 16 kHz, so a pause is seen at the frame the
// detector reports it, before any of the next speech is buffered by the old stretch.
constexpr std::size_t stepSamples = 160;

// Exact digital silence this long is a pause as well. Only an idle source delivers exact zeros,
// and the recorder passes on at most 0.2 s of them after the last sound until sound follows:
// the voice detector, which waits for half a second, would see the end of the last stretch
// only after the key-up, leaving the whole stretch's best path to the end of the dictation.
// Shorter than that tail by more than the resampler's delay and a part frame.
constexpr std::size_t digitalPauseSamples = 2400;

} // namespace

SegmentedUtterance::~SegmentedUtterance()
{
    // Leaves the decoder clean for its next user.
    if (open_)
        endUtterance();
}

bool SegmentedUtterance::endUtterance()
{
    if (ps_end_utt(ps_) < 0)
        return false;
    if (longestStretchFrames_)
        *longestStretchFrames_ = std::max<int32_t>(*longestStretchFrames_, ps_get_n_frames(ps_));
    return true;
}

bool SegmentedUtterance::start()
{
    if (ps_start_utt(ps_) < 0)
        return false;
    open_ = true;
    inSpeech_ = false;
    openSamples_ = 0;
    return true;
}

bool SegmentedUtterance::process(std::span<const int16_t> samples)
{
    if (!open_)
        return false;
    std::size_t at = 0;
    if (!pending_.empty()) {
        at = std::min(stepSamples - pending_.size(), samples.size());
        pending_.insert(pending_.end(), samples.begin(), samples.begin() + static_cast<std::ptrdiff_t>(at));
        if (pending_.size() < stepSamples)
            return true;
        const bool fed = step(pending_);
        pending_.clear();
        if (!fed)
            return false;
    }
    for (; samples.size() - at >= stepSamples; at += stepSamples)
        if (!step(samples.subspan(at, stepSamples)))
            return false;
    pending_.assign(samples.begin() + static_cast<std::ptrdiff_t>(at), samples.end());
    return true;
}

bool SegmentedUtterance::step(std::span<const int16_t> samples)
{
    if (!open_)
        return false;
    if (ps_process_raw(ps_, samples.data(), samples.size(), FALSE, FALSE) < 0)
        return false;
    openSamples_ += samples.size();
    const bool inSpeech = ps_get_in_speech(ps_) != 0;
    const std::size_t zerosBefore = zeroRun_;
    const auto lastSound = std::find_if(samples.rbegin(), samples.rend(), [](int16_t sample) { return sample != 0; });
    const auto trailingZeros = static_cast<std::size_t>(lastSound - samples.rbegin());
    zeroRun_ = trailingZeros == samples.size() ? zeroRun_ + trailingZeros : trailingZeros;
    const bool digitalPause = zerosBefore < digitalPauseSamples && zeroRun_ >= digitalPauseSamples;
    if (((inSpeech_ && !inSpeech) || digitalPause) && openSamples_ >= minimumStretchSamples_) {
        endStretch();
        if (!start())
            return false;
    }
    inSpeech_ = inSpeech;
    return true;
}

std::vector<WordSegment> SegmentedUtterance::finish()
{
    if (open_ && !pending_.empty())
        step(pending_);
    pending_.clear();
    if (open_)
        endStretch();
    std::vector<WordSegment> words = std::move(words_);
    words_.clear();
    if (timingLost_)
        for (auto& word : words)
            word.startFrame = word.endFrame = -1;
    return words;
}

void SegmentedUtterance::endStretch()
{
    open_ = false;
    ++stretches_;
    if (!endUtterance())
        return;
    int32 score = 0;
    const char* hypothesis = ps_get_hyp(ps_, &score);
    // The decoder numbers a new utterance's frames on from the old one's, counting the silence
    // its voice detector dropped in between, which one utterance would not count: the stretch
    // is moved to follow the one before, so a pause between stretches keeps the length it has
    // inside one utterance (the silence kept at the end of the one and the start of the other).
    // The first stretch starts at frame 0: the times are the audio's own, whatever the decoder
    // heard before this utterance.
    int first = -1;
    int last = -1;
    for (ps_seg_t* seg = ps_seg_iter(ps_); seg; seg = ps_seg_next(seg)) {
        int start = 0;
        int end = 0;
        ps_seg_frames(seg, &start, &end);
        first = first < 0 ? start : std::min(first, start);
        last = std::max(last, end);
    }
    if (first < 0)
        return;
    const int shift = (lastFrame_ < 0 ? 0 : lastFrame_ + 1) - first;
    lastFrame_ = last + shift;
    if (!hypothesis || !*hypothesis)
        return;
    for (auto& word : timedWords(ps_, hypothesis)) {
        if (word.startFrame < 0) {
            timingLost_ = true;
        } else {
            word.startFrame += shift;
            word.endFrame += shift;
        }
        words_.push_back(std::move(word));
    }
}

} // namespace sayloft
