#pragma once

#include <memory>

#include "platform/CompressedFiles.h"
#include "platform/HostHandles.h"
#include "platform/ZstdCodec.h"

namespace tolmi {

// The run store's durable files on the host's disk: what CompressedFiles promises of a kill
// or a full disk is kept here (ReplaceFile, new names, the disk flushes), while the copies'
// frames are ZstdCodec's. It keeps one encoder and one open pack for all its copies, so one
// object serves one thread, MakeDurable alone excepted.
class HostCompressedFiles final : public CompressedFiles {
  public:
    HostCompressedFiles();
    ~HostCompressedFiles() override;
    HostCompressedFiles(const HostCompressedFiles&) = delete;
    HostCompressedFiles& operator=(const HostCompressedFiles&) = delete;

    CompressOutcome Compress(const std::string& source, const std::string& copy,
                             std::uint64_t maxBytes) override;
    FileOutcome BeginPack(const std::string& pack) override;
    CompressOutcome AddToPack(const std::string& source, std::uint64_t maxBytes) override;
    FileOutcome EndPack() override;
    FileOutcome MakeDurable(const std::vector<std::string>& files,
                            const std::vector<std::string>& dirs) override;
    ReadOutcome Decompress(const CopyAt& copy, const std::optional<ContentFacts>& expected,
                           std::uint64_t maxBytes) override;
    FileOutcome CheckCopy(const CopyAt& copy, const ContentFacts& frame) override;
    FileOutcome DecompressTo(const CopyAt& copy, const std::optional<ContentFacts>& expected,
                             const std::string& target, const std::string& temporary,
                             const RestoredFile& as) override;
    std::string TemporaryBeside(const std::string& target) override;
    FileOutcome RemoveTemporary(const std::string& path) override;
    FileOutcome WriteStream(const std::string& path, const std::function<void(ByteSink&)>& produce,
                            const std::function<void()>& tick, Flush flush = Flush::Now) override;
    ReadOutcome ReadFile(const std::string& path, std::uint64_t maxBytes, Links links) override;
    FactsOutcome Fingerprint(const std::string& path, Links links) override;
    FileOutcome MakeDirectory(const std::string& path) override;
    ListOutcome ListDirectory(const std::string& path) override;
    FileOutcome RemoveFile(const std::string& path) override;
    FileOutcome RemoveLink(const std::string& path) override;
    FileOutcome RemoveDirectory(const std::string& path) override;
    FileOutcome RenameAside(const std::string& path, std::string& aside) override;
    FileOutcome MoveDirectoryTo(const std::string& from, const std::string& to) override;

    // A store that others may read (the package manager's, made 0755 by root): the
    // directories made and the records written from now on may be read by whoever may read
    // a directory of mode `mode`, and written by its owner alone. Copies of files are
    // never shared: they hold the contents of files (/etc/shadow among them) that only
    // their owner may read.
    void ShareReadingLike(unsigned mode) { shared_ = mode & 0055u; }

  private:
    struct Compressor;
    // Compresses `source` into `out` from its current position; `wrote` tells whether any
    // byte may have gone out.
    CompressOutcome Encode(const std::string& source, const CodecSink& out,
                           std::uint64_t maxBytes, bool& wrote);
    // Writes what the pack has gathered in memory; errno is left when it fails.
    bool WritePackBuffer();

    std::unique_ptr<Compressor> compressor_;
    Fd pack_;
    std::uint64_t packEnd_ = 0;      // the end of the last whole frame
    std::uint64_t packWritten_ = 0;  // the bytes in the file; the rest are in the buffer
    std::string packBuffer_;
    unsigned shared_ = 0;  // the read and search bits of the group and of others
};

}  // namespace tolmi
