/*
 * Hands out recorder callbacks that append to one shared list, which the queries read back in
 * order of arrival. Nothing here locks, so recording and reading must not overlap on different
 * threads.
 */
#pragma once
// Collects the support events a pipeline component records, in order.
#include "pipeline/EventRecorder.h"

#include <memory>
#include <vector>

namespace sayloft::testing {

struct RecordedEvent {
    SupportDiagnostics::Event event;
    std::optional<int> run;
    std::optional<int64_t> value;
    bool operator==(const RecordedEvent&) const = default;
};

class RecordedEvents {
public:
    EventRecorder recorder()
    {
        // The callback holds its own share of the list, so it can still be called after this
        // object is gone.
        return [list = list_](SupportDiagnostics::Event event, std::optional<int> run, std::optional<int64_t> value) {
            list->push_back({ event, run, value });
        };
    }
    // Refers to the live list, so later events and clear() show through it.
    const std::vector<RecordedEvent>& all() const { return *list_; }
    std::vector<SupportDiagnostics::Event> events() const
    {
        std::vector<SupportDiagnostics::Event> names;
        for (const auto& e : *list_)
            names.push_back(e.event);
        return names;
    }
    int count(SupportDiagnostics::Event event) const
    {
        int n = 0;
        for (const auto& e : *list_)
            n += e.event == event ? 1 : 0;
        return n;
    }
    void clear() { list_->clear(); }

private:
    std::shared_ptr<std::vector<RecordedEvent>> list_ = std::make_shared<std::vector<RecordedEvent>>();
};

} // namespace sayloft::testing
