#pragma once

#include <chrono>
#include <string>
#include <vector>

namespace tolmi {

// How a program started by StartWatched fared in its first moments.
struct WatchedStartResult {
    enum class Kind {
        NotStarted,  // exec failed: `code` is its errno
        Running,     // still running when the watch ended; it runs on by itself
        Ended,       // ended within the watch with status 0
        Failed,      // ended within the watch with a non-zero status (`code`)
        Killed,      // ended within the watch by signal `code`
    };
    Kind kind = Kind::NotStarted;
    int code = 0;
};

// Starts `program` (a host path) with `arguments`, detached from this one and never
// through a shell, and watches it for `watch`: a program that gives up at once (Wine that
// cannot load what it was handed says so only on its standard error) is then told rather
// than lost. The program runs as a grandchild, so that one still running when the watch
// ends belongs to no one here and is never left as a zombie.
WatchedStartResult StartWatched(const std::string& program,
                                const std::vector<std::string>& arguments,
                                std::chrono::milliseconds watch);

}  // namespace tolmi
