#include "platform/base/LeftBehind.h"

#include <mutex>
#include <utility>
#include <vector>

namespace sayloft::leftBehind {

void keep(std::function<void()> call)
{
    struct Store {
        std::mutex mutex;
        std::vector<std::function<void()>> calls;
    };
    static auto* store = new Store; // never destroyed: posters may still come at exit
    std::lock_guard lock(store->mutex);
    store->calls.push_back(std::move(call));
}

} // namespace sayloft::leftBehind
