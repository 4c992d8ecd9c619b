/*
 * Gives callers one entry to the file layer and passes their calls to the classes that do the
 * work. The calls share paths_, which holds the drive table, so SetProgramDirectory affects the
 * lookups that come after it. FileOperations and DirectorySearch objects are built around paths_
 * for a single call and keep nothing between calls. Opening and appending resolve the DOS path
 * here first, then hand the host path to LineReader or LineAppender.
 */
#include "platform/FileSystem.h"

#include <sys/stat.h>

#include <cerrno>

#include "platform/ErrorText.h"
#include "platform/LineAppender.h"

namespace tolmi {

FileSystem::FileSystem(DriveTable drives) : paths_(std::move(drives)) {}

void FileSystem::SetProgramDirectory(std::string dosDir, std::string hostDir) {
    paths_.SetProgramDirectory(std::move(dosDir), std::move(hostDir));
}

std::optional<std::string> FileSystem::ResolveExisting(std::string_view dosPath) const {
    return paths_.ResolveExisting(dosPath);
}

std::optional<std::string> FileSystem::ResolveForWrite(std::string_view dosPath) const {
    return paths_.ResolveForWrite(dosPath);
}

std::optional<FileId> FileSystem::HostDirectoryId(const std::string& hostPath) {
    struct stat st;
    // stat follows links, so two paths that reach one directory by different links get equal ids.
    if (::stat(hostPath.c_str(), &st) != 0 || !S_ISDIR(st.st_mode)) return std::nullopt;
    return FileId{static_cast<std::uint64_t>(st.st_dev), static_cast<std::uint64_t>(st.st_ino)};
}

std::string FileSystem::ReasonText(int err) {
    return ErrorText(err);
}

std::string_view FileSystem::DirectoryPartOf(std::string_view pattern) {
    return DosPaths::DirectoryPartOf(pattern);
}

SearchResult FileSystem::FindFiles(std::string_view pattern, const SearchProgress& progress,
                                   FoundNames names) const {
    // The thread count is passed on as stored, 0 included, which leaves that choice to
    // DirectorySearch.
    return DirectorySearch(paths_, searchThreads_).Find(pattern, progress, names);
}

bool FileSystem::OrdinaryFileExists(std::string_view dosPath) const {
    // The temporary holds a reference to paths_ and ends with this statement, so it cannot outlive
    // it.
    return FileOperations(paths_).OrdinaryFileExists(dosPath);
}

std::optional<std::int64_t> FileSystem::FileTime(std::string_view dosPath) const {
    return FileOperations(paths_).FileTime(dosPath);
}

std::optional<std::int64_t> FileSystem::HostFileTime(const std::string& hostPath) {
    return FileOperations::HostFileTime(hostPath);
}

std::optional<FileStamp> FileSystem::Stamp(std::string_view dosPath) const {
    return FileOperations(paths_).Stamp(dosPath);
}

bool FileSystem::CopyFile(std::string_view fromDos, std::string_view toDos, std::string* error,
                          FileStamp* copied) const {
    return FileOperations(paths_).CopyFile(fromDos, toDos, error, copied);
}

bool FileSystem::DeleteFile(std::string_view dosPath, std::string* error) const {
    return FileOperations(paths_).DeleteFile(dosPath, error);
}

bool FileSystem::DeleteHostFile(const std::string& hostPath, std::string* error) {
    return FileOperations::DeleteHostFile(hostPath, error);
}

bool FileSystem::SameFile(std::string_view dosA, std::string_view dosB) const {
    return FileOperations(paths_).SameFile(dosA, dosB);
}

std::optional<LineReader> FileSystem::OpenLines(std::string_view dosPath,
                                                std::string* error) const {
    int err = ENOENT;
    // Resolve is used rather than ResolveExisting because it also gives a reason, which the
    // caller's message needs.
    std::optional<std::string> host = paths_.Resolve(dosPath, DosPaths::Last::MustExist, err);
    if (!host) {
        if (error) *error = ErrorText(err);
        return std::nullopt;
    }
    return LineReader::Open(*host, error);
}

bool FileSystem::AppendLines(std::string_view dosPath, const std::vector<std::string>& lines,
                             std::string* error) const {
    std::string entry;
    std::size_t size = 0;
    // The 2 counts CR LF: lines of 3 and 5 bytes need 5 + 7 = 12, reserved at once.
    for (const std::string& line : lines) size += line.size() + 2;
    entry.reserve(size);
    for (const std::string& line : lines) {
        entry += line;
        entry += "\r\n";
    }
    // The lines go on as one text, so they reach LineAppender in a single call.
    return AppendText(dosPath, entry, error);
}

bool FileSystem::AppendText(std::string_view dosPath, std::string_view text,
                            std::string* error) const {
    // The file itself may still be missing; an empty result means its directory was not found,
    // hence ENOENT below.
    std::optional<std::string> host = paths_.ResolveForWrite(dosPath);
    if (!host) {
        if (error) *error = ErrorText(ENOENT);
        return false;
    }
    return LineAppender::Append(*host, text, error);
}

void FileSystem::FinishInterruptedAppend(std::string_view dosPath) const {
    std::optional<std::string> host = paths_.ResolveExisting(dosPath);
    // A path that resolves to nothing is passed over silently, and no file is created for it.
    if (host) LineAppender::FinishInterrupted(*host);
}

}  // namespace tolmi
