#pragma once

#include <chrono>
#include <condition_variable>
#include <mutex>

#include "platform/HostCompressedFiles.h"

namespace tolmi::scripted {

// The run store's files on the host, with one difference: while held, MakeDurable (which the
// store runs on its own thread after a start has returned) waits until it is let go, so
// that a test decides exactly how long the background work of a start goes on, whatever the
// speed of the machine. Everything else is the host's.
class HeldDurability final : public CompressedFiles {
  public:
    HostCompressedFiles host;

    // From now on MakeDurable waits for Release.
    void Hold() {
        std::lock_guard<std::mutex> lock(mutex_);
        held_ = true;
    }
    void Release() {
        {
            std::lock_guard<std::mutex> lock(mutex_);
            held_ = false;
        }
        changed_.notify_all();
    }
    // Waits until `calls` calls of MakeDurable have begun, at most `deadline`.
    bool WaitForCalls(int calls, std::chrono::milliseconds deadline) {
        std::unique_lock<std::mutex> lock(mutex_);
        return changed_.wait_for(lock, deadline, [&] { return begun_ >= calls; });
    }
    int Calls() const {
        std::lock_guard<std::mutex> lock(mutex_);
        return begun_;
    }
    // Calls that have returned.
    int Ended() const {
        std::lock_guard<std::mutex> lock(mutex_);
        return ended_;
    }

    FileOutcome MakeDurable(const std::vector<std::string>& files,
                            const std::vector<std::string>& dirs) override {
        {
            std::unique_lock<std::mutex> lock(mutex_);
            ++begun_;
            changed_.notify_all();
            changed_.wait(lock, [this] { return !held_; });
        }
        FileOutcome outcome = host.MakeDurable(files, dirs);
        {
            std::lock_guard<std::mutex> lock(mutex_);
            ++ended_;
        }
        changed_.notify_all();
        return outcome;
    }

    CompressOutcome Compress(const std::string& source, const std::string& copy,
                             std::uint64_t maxBytes) override {
        return host.Compress(source, copy, maxBytes);
    }
    FileOutcome BeginPack(const std::string& pack) override { return host.BeginPack(pack); }
    CompressOutcome AddToPack(const std::string& source, std::uint64_t maxBytes) override {
        return host.AddToPack(source, maxBytes);
    }
    FileOutcome EndPack() override { return host.EndPack(); }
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
    FileOutcome RenameAside(const std::string& path, std::string& aside) override {
        return host.RenameAside(path, aside);
    }
    FileOutcome MoveDirectoryTo(const std::string& from, const std::string& to) override {
        return host.MoveDirectoryTo(from, to);
    }

  private:
    mutable std::mutex mutex_;
    std::condition_variable changed_;
    bool held_ = false;
    int begun_ = 0;
    int ended_ = 0;
};

}  // namespace tolmi::scripted
