#pragma once
// The steps of a run that leave a mark in the support event log, and the event each records.
// Plain values; any thread.
#include "services/support/SupportDiagnostics.h"

namespace sayloft {

enum class DictationStage { begin, finalize, finalizeTimeout, wavWrite, wavTranscribe, context, cleanup, insert, done };

inline SupportDiagnostics::Event stageEvent(DictationStage stage)
{
    using Event = SupportDiagnostics::Event;
    switch (stage) {
    case DictationStage::begin: return Event::pipelineBegin;
    case DictationStage::finalize: return Event::finalize;
    case DictationStage::finalizeTimeout: return Event::finalizeTimeout;
    case DictationStage::wavWrite: return Event::wavWrite;
    case DictationStage::wavTranscribe: return Event::wavTranscribe;
    case DictationStage::context: return Event::context;
    case DictationStage::cleanup: return Event::cleanup;
    case DictationStage::insert: return Event::insert;
    case DictationStage::done: return Event::done;
    }
    return Event::pipelineBegin;
}

} // namespace sayloft
