#pragma once
// An in-memory clipboard: other applications' copies, their fetches of our text and a
// reading that can be held up, all driven by the test.
#include "platform/Clipboard.h"

#include <atomic>
#include <condition_variable>
#include <mutex>
#include <set>

namespace sayloft::testing {

class FakeClipboard final : public Clipboard {
public:
    // A type whose data is absent stands for one the owner refuses to give.
    struct Type {
        std::string type;
        std::optional<QByteArray> data;
    };
    using Item = std::vector<Type>;

    // --- what the test does, as another application or the user ---
    void userCopies(std::vector<Item> items)
    {
        std::lock_guard lock(mutex_);
        contents_ = std::move(items);
        ++count_;
    }
    void userCopiesText(const QByteArray& text) { userCopies({ { { "UTF8_STRING", text } } }); }
    // The focused application asks for what our last write put there.
    void targetFetches()
    {
        int64_t count = 0;
        {
            std::lock_guard lock(mutex_);
            count = count_;
            fetched_.insert(count);
        }
        if (observer_)
            observer_(count);
    }
    // Another application copies each of `copies` in turn, one while each of the next readings
    // runs: the reading gets what was there before it.
    void copyDuringReadings(std::vector<std::vector<Item>> copies)
    {
        std::lock_guard lock(mutex_);
        copiesDuringReadings_ = std::move(copies);
    }
    int readings() const { return readings_; }
    // Readings wait until released (an owner that does not answer).
    void holdReadings()
    {
        std::lock_guard lock(mutex_);
        held_ = true;
    }
    void releaseReadings()
    {
        {
            std::lock_guard lock(mutex_);
            held_ = false;
        }
        released_.notify_all();
    }

    // --- what the test checks ---
    std::vector<Item> contents()
    {
        std::lock_guard lock(mutex_);
        return contents_;
    }
    // The plain string on the clipboard, if our last write was one.
    std::optional<QString> writtenString()
    {
        std::lock_guard lock(mutex_);
        return string_;
    }
    int writes() const { return writes_; }

    // --- Clipboard ---
    int64_t changeCount() override
    {
        std::lock_guard lock(mutex_);
        return count_;
    }
    void writeString(const QString& text) override
    {
        std::lock_guard lock(mutex_);
        contents_ = { { { "UTF8_STRING", text.toUtf8() } } };
        string_ = text;
        ++count_;
        ++writes_;
    }
    void writeItems(const std::vector<ClipboardItem>& items) override
    {
        std::lock_guard lock(mutex_);
        contents_.clear();
        for (const auto& item : items) {
            Item copy;
            for (const auto& pair : item)
                copy.push_back({ pair.type, pair.data });
            contents_.push_back(std::move(copy));
        }
        string_.reset();
        ++count_;
        ++writes_;
    }
    bool wasFetched(int64_t changeCount) override
    {
        std::lock_guard lock(mutex_);
        return fetched_.count(changeCount) > 0;
    }
    void setFetchObserver(std::function<void(int64_t)> observer) override { observer_ = std::move(observer); }
    std::unique_ptr<ClipboardReading> beginReading() override
    {
        std::unique_lock lock(mutex_);
        released_.wait(lock, [this] { return !held_; });
        ++readings_;
        auto reading = std::make_unique<Reading>(contents_);
        if (!copiesDuringReadings_.empty()) {
            contents_ = std::move(copiesDuringReadings_.front());
            copiesDuringReadings_.erase(copiesDuringReadings_.begin());
            ++count_;
        }
        return reading;
    }

private:
    class Reading final : public ClipboardReading {
    public:
        explicit Reading(std::vector<Item> items) : items_(std::move(items)) {}
        int itemCount() override { return static_cast<int>(items_.size()); }
        std::vector<std::string> types(int item) override
        {
            std::vector<std::string> names;
            for (const auto& t : items_.at(static_cast<std::size_t>(item)))
                names.push_back(t.type);
            return names;
        }
        std::optional<QByteArray> data(int item, const std::string& type) override
        {
            for (const auto& t : items_.at(static_cast<std::size_t>(item))) {
                if (t.type == type)
                    return t.data;
            }
            return std::nullopt;
        }

    private:
        std::vector<Item> items_;
    };

    std::mutex mutex_;
    std::condition_variable released_;
    bool held_ = false;
    std::vector<Item> contents_;
    std::optional<QString> string_;
    int64_t count_ = 0;
    int writes_ = 0;
    std::atomic<int> readings_ = 0;
    std::vector<std::vector<Item>> copiesDuringReadings_;
    std::set<int64_t> fetched_;
    std::function<void(int64_t)> observer_;
};

inline bool operator==(const FakeClipboard::Type& a, const FakeClipboard::Type& b)
{
    return a.type == b.type && a.data == b.data;
}

} // namespace sayloft::testing
