#pragma once
// What the reader keeps for each accessible application, by the application's bus name, for as
// long as the application is on the bus: told that one left (AtspiFocusEvents::departed), it
// forgets that one alone. A bus name is never given twice, so a long session would only grow the
// table; the capacity bounds it where departures go untold, and then the entry added longest ago
// makes room. Not thread-safe.
#include <cstddef>
#include <map>
#include <string>
#include <utility>
#include <vector>

namespace sayloft {

template <typename Value>
class AtspiPerApplication {
public:
    explicit AtspiPerApplication(size_t capacity) : capacity_(capacity) {}

    const Value* find(const std::string& bus) const
    {
        const auto found = values_.find(bus);
        return found == values_.end() ? nullptr : &found->second;
    }
    bool contains(const std::string& bus) const { return values_.contains(bus); }
    size_t size() const { return values_.size(); }

    void set(const std::string& bus, Value value)
    {
        if (const auto known = values_.find(bus); known != values_.end()) {
            known->second = std::move(value);
            return;
        }
        if (values_.size() >= capacity_ && !order_.empty()) {
            values_.erase(order_.front());
            order_.erase(order_.begin());
        }
        values_.emplace(bus, std::move(value));
        order_.push_back(bus);
    }
    void forget(const std::string& bus)
    {
        if (values_.erase(bus) > 0)
            std::erase(order_, bus);
    }
    void clear()
    {
        values_.clear();
        order_.clear();
    }

    // By bus name: pairs of (bus name, value).
    auto begin() const { return values_.begin(); }
    auto end() const { return values_.end(); }

private:
    size_t capacity_;
    std::map<std::string, Value> values_;
    std::vector<std::string> order_; // oldest first
};

} // namespace sayloft
