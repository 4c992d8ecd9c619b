#pragma once

namespace tolmi {

// What went wrong reading a manifest back.
enum class ManifestProblem {
    None,
    Truncated,      // it ends before its checksum: a write cut short
    ChecksumWrong,  // its bytes are not the ones written
    Malformed,      // the checksum holds but the content does not make sense
    NewerVersion,   // written by a later version of the program
};

}  // namespace tolmi
