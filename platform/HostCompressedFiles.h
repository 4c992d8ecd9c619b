#pragma once

#include "platform/CompressedFiles.h"

namespace tolmi {

// The run store's files on the host's disk, compressed with zstd.
class HostCompressedFiles final : public CompressedFiles {
  public:
    CompressOutcome Compress(const std::string& source, const std::string& copy,
                             std::uint64_t maxBytes) override;
    ReadOutcome Decompress(const std::string& copy, const std::optional<ContentFacts>& expected,
                           std::uint64_t maxBytes) override;
    FileOutcome CheckCopy(const std::string& copy,
                          const std::optional<ContentFacts>& expected) override;
    FileOutcome DecompressTo(const std::string& copy, const std::optional<ContentFacts>& expected,
                             const std::string& target, std::int64_t mtime,
                             std::int32_t mtimeNs) override;
    FileOutcome WriteFile(const std::string& path, std::string_view bytes) override;
    ReadOutcome ReadFile(const std::string& path, std::uint64_t maxBytes, Links links) override;
    FactsOutcome Fingerprint(const std::string& path, Links links) override;
    FileOutcome MakeDirectory(const std::string& path) override;
    ListOutcome ListDirectory(const std::string& path) override;
    FileOutcome RemoveFile(const std::string& path) override;
    FileOutcome RemoveLink(const std::string& path) override;
    FileOutcome RemoveDirectory(const std::string& path) override;
};

}  // namespace tolmi
