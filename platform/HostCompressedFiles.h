#pragma once

#include <memory>

#include "platform/CompressedFiles.h"

namespace tolmi {

// The run store's durable files on the host's disk: what CompressedFiles promises of a kill
// or a full disk is kept here (ReplaceFile, new names, the disk flushes), while the copies'
// frames are ZstdCodec's. It keeps one encoder for all its copies, so one object serves one
// thread.
class HostCompressedFiles final : public CompressedFiles {
  public:
    HostCompressedFiles();
    ~HostCompressedFiles() override;
    HostCompressedFiles(const HostCompressedFiles&) = delete;
    HostCompressedFiles& operator=(const HostCompressedFiles&) = delete;

    CompressOutcome Compress(const std::string& source, const std::string& copy,
                             std::uint64_t maxBytes) override;
    ReadOutcome Decompress(const std::string& copy, const std::optional<ContentFacts>& expected,
                           std::uint64_t maxBytes) override;
    FileOutcome CheckCopy(const std::string& copy, const ContentFacts& frame) override;
    FileOutcome DecompressTo(const std::string& copy, const std::optional<ContentFacts>& expected,
                             const std::string& target, const std::string& temporary,
                             const RestoredFile& as) override;
    std::string TemporaryBeside(const std::string& target) override;
    FileOutcome RemoveTemporary(const std::string& path) override;
    FileOutcome Sync(const std::string& dir, const std::function<void()>& tick) override;
    FileOutcome WriteStream(const std::string& path, const std::function<void(ByteSink&)>& produce,
                            const std::function<void()>& tick) override;
    ReadOutcome ReadFile(const std::string& path, std::uint64_t maxBytes, Links links) override;
    FactsOutcome Fingerprint(const std::string& path, Links links) override;
    FileOutcome MakeDirectory(const std::string& path) override;
    ListOutcome ListDirectory(const std::string& path) override;
    FileOutcome RemoveFile(const std::string& path) override;
    FileOutcome RemoveLink(const std::string& path) override;
    FileOutcome RemoveDirectory(const std::string& path) override;

  private:
    struct Compressor;
    std::unique_ptr<Compressor> compressor_;
};

}  // namespace tolmi
