#pragma once
// A package manager the test drives by hand: every transaction waits until the test answers
// it, and every call and cancellation is recorded. Main thread only.
#include "platform/PackageUpdates.h"

#include <QString>

#include <memory>
#include <vector>

namespace sayloft::testing {

class FakePackageUpdates final : public PackageUpdates {
public:
    struct Call {
        QString kind; // "probe", "refresh", "find", "download", "install", "rights", "prepared", "trigger"
        QString argument; // a download's ids are joined by ","
        Done done;
        RightsDone rightsDone;
        bool cancelled = false;
        bool answered = false;
        Interaction interaction = Interaction::never;
    };

    std::unique_ptr<PackageTransaction> probe(Done done) override { return add("probe", {}, std::move(done)); }
    bool reachable() const override { return reachable_; }
    std::unique_ptr<PackageTransaction> refreshCache(Done done) override { return add("refresh", {}, std::move(done)); }
    std::unique_ptr<PackageTransaction> findUpdate(const QString& name, Done done) override
    {
        return add("find", name, std::move(done));
    }
    std::unique_ptr<PackageTransaction> download(const QStringList& ids, Done done) override
    {
        return add("download", ids.join(QLatin1Char(',')), std::move(done));
    }
    std::unique_ptr<PackageTransaction> install(const QString& id, Interaction interaction, Done done) override
    {
        auto handle = add("install", id, std::move(done));
        calls.back()->interaction = interaction;
        return handle;
    }

    std::unique_ptr<PackageTransaction> installRights(RightsDone done) override
    {
        auto handle = add("rights", {}, {});
        calls.back()->rightsDone = std::move(done);
        return handle;
    }
    std::unique_ptr<PackageTransaction> preparedUpdates(Done done) override { return add("prepared", {}, std::move(done)); }
    std::unique_ptr<PackageTransaction> triggerOfflineUpdate(Done done) override { return add("trigger", {}, std::move(done)); }

    void setReachable(bool value)
    {
        reachable_ = value;
        emit reachableChanged();
    }

    // The calls still waiting for an answer, oldest first.
    std::vector<std::shared_ptr<Call>> waiting() const
    {
        std::vector<std::shared_ptr<Call>> result;
        for (const auto& call : calls)
            if (!call->cancelled && !call->answered)
                result.push_back(call);
        return result;
    }
    // The kinds of every call so far, in order.
    QStringList kinds() const
    {
        QStringList result;
        for (const auto& call : calls)
            result << call->kind;
        return result;
    }
    int count(const QString& kind) const
    {
        int n = 0;
        for (const auto& call : calls)
            n += call->kind == kind;
        return n;
    }
    // Answers the oldest waiting call, which must be of `kind`. False when there is none.
    bool answer(const QString& kind, const PackageOutcome& outcome = {})
    {
        const auto call = oldestWaiting(kind);
        if (!call)
            return false;
        if (call->done) {
            Done done = call->done;
            done(outcome);
        }
        return true;
    }
    // Answers the oldest waiting call, which must ask for the user's rights.
    bool answerRights(const InstallRights& rights)
    {
        const auto call = oldestWaiting("rights");
        if (!call)
            return false;
        if (call->rightsDone) {
            RightsDone done = call->rightsDone;
            done(rights);
        }
        return true;
    }

    std::vector<std::shared_ptr<Call>> calls;

private:
    // The oldest call still waiting, marked answered, when it is of `kind`.
    std::shared_ptr<Call> oldestWaiting(const QString& kind)
    {
        for (const auto& call : calls) {
            if (call->cancelled || call->answered)
                continue;
            if (call->kind != kind)
                return nullptr;
            call->answered = true;
            return call;
        }
        return nullptr;
    }

    class Handle final : public PackageTransaction {
    public:
        explicit Handle(std::shared_ptr<Call> call) : call_(std::move(call)) {}
        ~Handle() override { cancel(); }
        void cancel() override
        {
            if (!call_->answered)
                call_->cancelled = true;
        }

    private:
        std::shared_ptr<Call> call_;
    };

    std::unique_ptr<PackageTransaction> add(const char* kind, const QString& argument, Done done)
    {
        auto call = std::make_shared<Call>();
        call->kind = QString::fromLatin1(kind);
        call->argument = argument;
        call->done = std::move(done);
        calls.push_back(call);
        return std::make_unique<Handle>(call);
    }

    bool reachable_ = true;
};

inline PackageOutcome found(const QString& name, const QString& version)
{
    return { std::nullopt, { PackageRef { name + ";" + version + ";amd64;local", name, version } } };
}

// A found update the package manager holds back.
inline PackageOutcome blocked(const QString& name, const QString& version)
{
    PackageOutcome outcome = found(name, version);
    outcome.packages.front().blocked = true;
    return outcome;
}

// What is prepared for the offline update.
inline PackageOutcome prepared(const QStringList& ids)
{
    PackageOutcome outcome;
    for (const QString& id : ids)
        outcome.packages.push_back(PackageRef { id, id.section(QLatin1Char(';'), 0, 0), id.section(QLatin1Char(';'), 1, 1) });
    return outcome;
}

inline PackageOutcome failed(const QString& description, int64_t code = 5)
{
    return { PackageError { QStringLiteral("org.freedesktop.PackageKit"), code, description, description }, {} };
}

} // namespace sayloft::testing
