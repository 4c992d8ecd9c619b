#include "platform/WaitStopper.h"

#include <sys/eventfd.h>
#include <unistd.h>

#include <cstdint>

namespace tolmi {

WaitStopper::WaitStopper() : fd_(::eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK)) {}

WaitStopper::~WaitStopper() {
    if (fd_ >= 0) ::close(fd_);
}

void WaitStopper::Stop() {
    if (stopped_.exchange(true)) return;
    if (fd_ >= 0) {
        const std::uint64_t one = 1;
        // The counter only ever gets this one increment, so the write cannot fail for room.
        [[maybe_unused]] ssize_t n = ::write(fd_, &one, sizeof one);
    }
}

}  // namespace tolmi
