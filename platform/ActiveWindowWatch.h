#pragma once
// Tells when the desktop's active window changes, so that whoever follows the keyboard focus can
// look again where no application announced where it went. Used by one thread.
namespace sayloft {

class ActiveWindowWatch {
public:
    virtual ~ActiveWindowWatch() = default;
    // Readable when a change may have come; -1 when there is nothing to wait on.
    virtual int fileDescriptor() const = 0;
    // Reads, without waiting, what came since the last call: true when the active window changed.
    virtual bool takeChanged() = 0;
};

} // namespace sayloft
