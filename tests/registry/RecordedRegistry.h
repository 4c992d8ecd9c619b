#pragma once

#include <cstdio>
#include <string>

#include <gtest/gtest.h>

namespace tolmi::testing {

// A registry file as Wine wrote it, from the recorded pairs in tests/data/wine-registry
// ("user.reg-regadd.after" names user.reg after `wine reg add`).
inline std::string RecordedRegistry(const std::string& name) {
    std::string command = "xz -dc '" TOLMI_REGISTRY_DATA "/" + name + ".xz'";
    std::string bytes;
    if (FILE* pipe = popen(command.c_str(), "r")) {
        char buffer[65536];
        std::size_t n;
        while ((n = fread(buffer, 1, sizeof buffer, pipe)) > 0) bytes.append(buffer, n);
        EXPECT_EQ(pclose(pipe), 0) << command;
    } else {
        ADD_FAILURE() << "cannot run " << command;
    }
    return bytes;
}

}  // namespace tolmi::testing
