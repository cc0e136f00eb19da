#pragma once
// Removing a temporary recording file: every error (already gone, no permission) is ignored.
// Any thread; blocks briefly on the disk.
#include <filesystem>
#include <system_error>

namespace sayloft {

inline void removeTemporaryFile(const std::filesystem::path& path)
{
    std::error_code ignored;
    std::filesystem::remove(path, ignored);
}

} // namespace sayloft
