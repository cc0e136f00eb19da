#pragma once
// Dates in stored JSON are seconds since 1 January 2001 UTC; in memory, seconds since 1970.
namespace sayloft::jsondate {

inline constexpr double referenceOffset = 978307200.0; // 2001-01-01 minus 1970-01-01, in seconds

inline double toStored(double secondsSince1970) { return secondsSince1970 - referenceOffset; }
inline double fromStored(double secondsSince2001) { return secondsSince2001 + referenceOffset; }

} // namespace sayloft::jsondate
