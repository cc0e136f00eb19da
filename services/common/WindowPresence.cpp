/*
 * Tracks the open window keys and one process-wide activation policy; closing the last window
 * returns the policy to accessory, and each policy change is passed to the installed handler.
 */
#include "services/common/WindowPresence.h"

namespace sayloft {
namespace {

// Main thread only, like everything that shows windows.
ActivationPolicy currentPolicy = ActivationPolicy::accessory;

// Created on first use, so installing a handler does not depend on the order in which static
// objects are built.
std::function<void(ActivationPolicy)>& handler()
{
    static std::function<void(ActivationPolicy)> instance;
    return instance;
}

} // namespace

std::set<QString>& WindowPresence::openWindowKeys()
{
    static std::set<QString> keys;
    return keys;
}

void WindowPresence::windowClosed(const QString& key)
{
    openWindowKeys().erase(key);
    if (openWindowKeys().empty())
        setActivationPolicy(ActivationPolicy::accessory);
}

ActivationPolicy activationPolicy()
{
    return currentPolicy;
}

void setActivationPolicy(ActivationPolicy policy)
{
    // Stored before the handler runs, so a handler that asks activationPolicy() gets the new
    // value.
    currentPolicy = policy;
    if (handler())
        handler()(policy);
}

void setActivationPolicyHandler(std::function<void(ActivationPolicy)> h)
{
    handler() = std::move(h);
}

} // namespace sayloft
