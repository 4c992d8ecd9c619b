#pragma once

#include <chrono>
#include <fstream>
#include <functional>
#include <string>
#include <thread>

namespace tolmi::testing {

// Generous: a limit on a wait that only a fault would ever reach.
inline constexpr std::chrono::milliseconds kPatience = std::chrono::seconds(30);

// Whether `what` comes true within ten seconds, asked every hundredth of a second: long
// enough for a process on a loaded machine, short enough that a fault shows.
inline bool Eventually(const std::function<bool()>& what) {
    for (int i = 0; i < 1000; ++i) {
        if (what()) return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    return false;
}

// A process that is gone or only a zombie: it has ended.
inline bool Ended(int pid) {
    std::ifstream stat("/proc/" + std::to_string(pid) + "/stat");
    std::string line;
    if (!std::getline(stat, line)) return true;
    const std::size_t close = line.rfind(')');
    return close != std::string::npos && close + 2 < line.size() && line[close + 2] == 'Z';
}

}  // namespace tolmi::testing
