/*
 * Splits the hypothesis into words, then walks the decoder's segments once beside them, giving
 * each matching segment's frames to the next word still untimed.
 */
#include "platform/sphinx/SphinxWordTimes.h"

#include <algorithm>
#include <string_view>

namespace sayloft {

std::vector<WordSegment> timedWords(ps_decoder_t* decoder, const std::string& hypothesis)
{
    std::vector<WordSegment> words;
    for (std::size_t at = 0; at < hypothesis.size();) {
        const auto end = std::min(hypothesis.find(' ', at), hypothesis.size());
        if (end > at)
            words.push_back({ hypothesis.substr(at, end - at), -1, -1 });
        at = end + 1;
    }
    std::size_t matched = 0;
    for (ps_seg_t* seg = ps_seg_iter(decoder); seg; seg = ps_seg_next(seg)) {
        if (matched == words.size()) {
            // Leaving early must free the iterator here, since ps_seg_next frees it only at the
            // end.
            ps_seg_free(seg);
            break;
        }
        std::string_view word = ps_seg_word(seg);
        // Alternative pronunciations carry their number: "for(2)".
        if (const auto paren = word.find('('); paren != std::string_view::npos && word.back() == ')')
            word = word.substr(0, paren);
        // The same word keeps waiting after a mismatch, so a silence inside "for you" does not
        // cost "you" its frames.
        if (word != words[matched].word)
            continue;
        int start = 0;
        int end = 0;
        ps_seg_frames(seg, &start, &end);
        words[matched].startFrame = start;
        words[matched].endFrame = end;
        ++matched;
    }
    // After a partial match the times already set may belong to other words, so all are cleared.
    if (matched != words.size())
        for (auto& word : words)
            word.startFrame = word.endFrame = -1;
    return words;
}

} // namespace sayloft
