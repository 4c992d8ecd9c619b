// Starts and ends, and nothing more, as a process that loads the C++ runtime (libstdc++ and
// the libraries it needs) does: the floor under the snapshot benchmark's process, beside
// the C loops' floor, which loads the C library alone. bench/snapshot.sh pairs it with both.
#include <chrono>
#include <cstdio>

int main() {
    const auto now = std::chrono::steady_clock::now().time_since_epoch().count();
    std::printf("started=%lld\n", static_cast<long long>(now));
    return 0;
}
