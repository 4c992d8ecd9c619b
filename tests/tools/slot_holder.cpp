// A separate process that holds an instance slot, for tests of copies running at once.
//
//   slot_holder DIRECTORY
//
// Acquires a slot in DIRECTORY, prints the instance count and a line feed on standard
// output, then keeps the slot until its standard input reaches its end (or a signal ends
// it). Exits 0.
#include <unistd.h>

#include <cstdio>

#include "platform/InstanceSlots.h"

int main(int argc, char** argv) {
    if (argc != 2) return 2;
    tolmi::InstanceSlots slots(argv[1]);
    std::printf("%d\n", slots.Acquire());
    std::fflush(stdout);
    char buffer[256];
    while (::read(STDIN_FILENO, buffer, sizeof buffer) > 0) {
    }
    return 0;
}
