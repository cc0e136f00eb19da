#pragma once
// The words of a finished utterance with their frames, read from PocketSphinx's segment
// iterator. Runs on the thread that owns the decoder (a decoder is not thread-safe); walks the
// utterance's best path once, a fraction of a millisecond for a minute of speech.
#include "platform/WordSegment.h"

#include <pocketsphinx.h>

#include <string>
#include <vector>

namespace sayloft {

// The hypothesis decides the words; segments that are not among them (silences, noises, "<s>")
// only take time. Should the two ever disagree, the words come without timing.
std::vector<WordSegment> timedWords(ps_decoder_t* decoder, const std::string& hypothesis);

} // namespace sayloft
