#pragma once

#include <string>
#include <vector>

namespace tolmi::testing {

// A directory that fails to be read part-way, as a disk with a bad sector or a network
// drive that drops does: while armed, the next time the host directory `hostPath` is
// opened (by path or by descriptor), reading it returns `entries` entries ("." and ".." count) and then fails with
// `error`, once. The test programs link their own opendir, readdir and getdents64 in front
// of the C library's for this; unarmed they pass every call through.
void FailDirectoryReadAfter(const std::string& hostPath, int entries, int error);
void StopFailingDirectoryReads();

// Files that go while their directory is being read, as an uninstaller running beside the
// search removes them: once reading `hostPath` has returned `entries` entries, the files
// `paths` are removed (a directory with everything in it), once. Entries the reader already holds from an earlier batch are still
// returned, so a search meets names whose files are gone.
void RemoveFilesWhileReading(const std::string& hostPath, int entries,
                             std::vector<std::string> paths);

// Arms the fault for the life of the object.
class DirectoryReadFault {
  public:
    DirectoryReadFault(const std::string& hostPath, int entries, int error) {
        FailDirectoryReadAfter(hostPath, entries, error);
    }
    ~DirectoryReadFault() { StopFailingDirectoryReads(); }
    DirectoryReadFault(const DirectoryReadFault&) = delete;
    DirectoryReadFault& operator=(const DirectoryReadFault&) = delete;
};

}  // namespace tolmi::testing
