#pragma once

#include <linux/capability.h>
#include <sys/syscall.h>
#include <unistd.h>

namespace tolmi::testing {

// While it lives, file permissions hold for this process even when it runs as root: root's
// power to read, write and search past them (CAP_DAC_OVERRIDE, CAP_DAC_READ_SEARCH) is set
// aside, so that a test meets "permission denied" on real files. Only the effective set
// changes, so the power comes back at the end. Capabilities belong to the thread; tests run
// on one.
class PermissionsEnforced {
  public:
    PermissionsEnforced() {
        header_.version = _LINUX_CAPABILITY_VERSION_3;
        header_.pid = 0;
        if (::syscall(SYS_capget, &header_, saved_) != 0) return;
        __user_cap_data_struct lowered[2] = {saved_[0], saved_[1]};
        lowered[0].effective &= ~((1u << CAP_DAC_OVERRIDE) | (1u << CAP_DAC_READ_SEARCH));
        active_ = ::syscall(SYS_capset, &header_, lowered) == 0;
    }
    ~PermissionsEnforced() {
        if (active_) ::syscall(SYS_capset, &header_, saved_);
    }
    PermissionsEnforced(const PermissionsEnforced&) = delete;
    PermissionsEnforced& operator=(const PermissionsEnforced&) = delete;

  private:
    __user_cap_header_struct header_{};
    __user_cap_data_struct saved_[2]{};
    bool active_ = false;
};

}  // namespace tolmi::testing
