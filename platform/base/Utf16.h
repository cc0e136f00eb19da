#pragma once
// QString and the UTF-16 text of the formatter, rules and dictionary share one encoding: these
// only reinterpret the code units (no copy for the view). Pure functions, any thread; a view
// lives only as long as the QString it was taken from is neither changed nor destroyed.
#include <QString>

#include <cstddef>
#include <string_view>

namespace sayloft {

inline std::u16string_view utf16View(const QString& s)
{
    return { reinterpret_cast<const char16_t*>(s.utf16()), static_cast<std::size_t>(s.size()) };
}

inline QString toQString(std::u16string_view s)
{
    return QString::fromUtf16(s.data(), static_cast<qsizetype>(s.size()));
}

} // namespace sayloft
