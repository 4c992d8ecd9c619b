#pragma once

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "tests/cli/CliProcess.h"

namespace tolmi::testing {

// One step of a table of commands run one after another on the same machine: its
// arguments, the status it must end with and what its output must hold.
struct CliStep {
    const char* what;
    std::vector<std::string> args;
    int status;
    std::string outHas;  // UTF-8, empty: anything
    std::string errHas;
    std::function<void()> before = {};
};

// The checks every step makes of the process it ran, once it has exited.
inline void ExpectStepGave(const CliStep& step, const CliProcess& p) {
    EXPECT_EQ(p.status, step.status) << p.err;
    if (!step.outHas.empty()) {
        EXPECT_NE(p.out.find(step.outHas), std::string::npos) << p.out;
    }
    if (!step.errHas.empty()) {
        EXPECT_NE(p.err.find(step.errHas), std::string::npos) << p.err;
    }
}

}  // namespace tolmi::testing
