/*
 * Passes file operations straight to a real implementation, so that a derived class can replace
 * single calls and still do the real work through `host`. Arguments, outcomes and the calling
 * thread stay as they are: nothing here locks, waits or keeps state beside `host`. Calls that
 * belong together, such as those that build a pack, therefore meet on the same object.
 */
#pragma once

#include "platform/HostCompressedFiles.h"

namespace tolmi::scripted {

// The run store's files on the host, every call handed to `host` as it is: the base of a
// test's stand-in that changes a few calls and overrides only those.
class ForwardingCompressedFiles : public CompressedFiles {
  public:
    // Public, so that an override or a test can go past the forwarding. A method that `host` calls
    // on itself runs the host's own version, not an override in a class derived from this one.
    HostCompressedFiles host;

    CompressOutcome Compress(const std::string& source, const std::string& copy,
                             std::uint64_t maxBytes) override {
        return host.Compress(source, copy, maxBytes);
    }
    // An override of one of the three pack calls that does not pass it on leaves `host` without
    // that step, while the other two still reach it.
    FileOutcome BeginPack(const std::string& pack) override { return host.BeginPack(pack); }
    CompressOutcome AddToPack(const std::string& source, std::uint64_t maxBytes) override {
        return host.AddToPack(source, maxBytes);
    }
    FileOutcome EndPack() override { return host.EndPack(); }
    FileOutcome MakeDurable(const std::vector<std::string>& files,
                            const std::vector<std::string>& dirs) override {
        return host.MakeDurable(files, dirs);
    }
    ReadOutcome Decompress(const CopyAt& copy, const std::optional<ContentFacts>& expected,
                           std::uint64_t maxBytes) override {
        return host.Decompress(copy, expected, maxBytes);
    }
    FileOutcome CheckCopy(const CopyAt& copy, const ContentFacts& frame) override {
        return host.CheckCopy(copy, frame);
    }
    FileOutcome DecompressTo(const CopyAt& copy, const std::optional<ContentFacts>& expected,
                             const std::string& target, const std::string& temporary,
                             const RestoredFile& as) override {
        return host.DecompressTo(copy, expected, target, temporary, as);
    }
    std::string TemporaryBeside(const std::string& target) override {
        return host.TemporaryBeside(target);
    }
    FileOutcome RemoveTemporary(const std::string& path) override {
        return host.RemoveTemporary(path);
    }
    // The callbacks go on unwrapped. An override that wants to see the bytes or the ticks has to
    // wrap them before it calls `host.WriteStream`.
    FileOutcome WriteStream(const std::string& path, const std::function<void(ByteSink&)>& produce,
                            const std::function<void()>& tick, Flush flush) override {
        return host.WriteStream(path, produce, tick, flush);
    }
    ReadOutcome ReadFile(const std::string& path, std::uint64_t maxBytes, Links links) override {
        return host.ReadFile(path, maxBytes, links);
    }
    FactsOutcome Fingerprint(const std::string& path, Links links) override {
        return host.Fingerprint(path, links);
    }
    FileOutcome MakeDirectory(const std::string& path) override {
        return host.MakeDirectory(path);
    }
    ListOutcome ListDirectory(const std::string& path) override { return host.ListDirectory(path); }
    FileOutcome RemoveFile(const std::string& path) override { return host.RemoveFile(path); }
    FileOutcome RemoveLink(const std::string& path) override { return host.RemoveLink(path); }
    FileOutcome RemoveDirectory(const std::string& path) override {
        return host.RemoveDirectory(path);
    }
    // `aside` is the caller's own string, so what the host stores in it reaches the caller; an
    // override that does not forward must see to it itself.
    FileOutcome RenameAside(const std::string& path, std::string& aside) override {
        return host.RenameAside(path, aside);
    }
    FileOutcome MoveDirectoryTo(const std::string& from, const std::string& to) override {
        return host.MoveDirectoryTo(from, to);
    }
};

}  // namespace tolmi::scripted
