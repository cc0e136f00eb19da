#pragma once
// Builds the "This was wrong…" review over the environment's services: the sample store, the
// recent recording, and for each window a session whose WAV encoding, playback, attachment
// leases, mail hand-off and save dialog are the real ones. Main thread only.
#include <QString>

#include <functional>
#include <memory>

namespace sayloft {

class AppEnvironment;
class SampleReviewWindow;

namespace SampleReviewServices {

std::unique_ptr<SampleReviewWindow> makeWindow(AppEnvironment& environment, std::function<void(const QString&)> copyText);

} // namespace SampleReviewServices
} // namespace sayloft
