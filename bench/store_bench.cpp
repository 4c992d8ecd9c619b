// The run store's costs: the memory a compressed copy takes whatever the file's size, the
// time to keep the copies of a directory of ini files, the whole store of a start on a
// directory of 10,000 and 100,000 empty files and on one whose files fill the run's room
// at the default limits (the first start, and a start that replaces the last run), and
// the time of the line diff on ordinary and on
// worst-case files. Prints one line per figure.
//   store_bench WORK_DIR
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <random>
#include <string>
#include <vector>

#include "monitor/Snapshot.h"
#include "platform/FileSystem.h"
#include "platform/HostCompressedFiles.h"
#include "store/ContentDiff.h"
#include "store/RunStore.h"

namespace {

using Clock = std::chrono::steady_clock;

double Seconds(Clock::time_point since) {
    return std::chrono::duration<double>(Clock::now() - since).count();
}

long PeakKiB() {
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return usage.ru_maxrss;
}

// Peak memory added by compressing and reading back a file of `bytes` bytes (sparse, so it
// costs no disk), measured in a child process of its own.
long CompressPeakKiB(const std::string& dir, std::uint64_t bytes) {
    const std::string source = dir + "/big.bin";
    {
        std::ofstream(source, std::ios::binary).close();
        std::filesystem::resize_file(source, bytes);
    }
    int pipeFd[2];
    if (pipe(pipeFd) != 0) return -1;
    pid_t pid = fork();
    if (pid == 0) {
        tolmi::HostCompressedFiles files;
        const long before = PeakKiB();
        tolmi::CompressOutcome kept = files.Compress(source, dir + "/big.zst", bytes);
        tolmi::FileOutcome checked = files.CheckCopy(dir + "/big.zst", kept.frame);
        if (checked.ok())
            checked = files.DecompressTo(dir + "/big.zst", kept.content, dir + "/back.bin",
                                         files.TemporaryBeside(dir + "/back.bin"), {0, 0, {}});
        long grown = kept.ok() && checked.ok() ? PeakKiB() - before : -1;
        if (write(pipeFd[1], &grown, sizeof grown) != sizeof grown) _exit(1);
        _exit(0);
    }
    long grown = -1;
    if (read(pipeFd[0], &grown, sizeof grown) != sizeof grown) grown = -1;
    waitpid(pid, nullptr, 0);
    close(pipeFd[0]);
    close(pipeFd[1]);
    std::filesystem::remove(source);
    std::filesystem::remove(dir + "/big.zst");
    std::filesystem::remove(dir + "/back.bin");
    return grown;
}

void KeepCopies(const std::string& dir, int count) {
    const std::string windows = dir + "/windows";
    std::filesystem::create_directories(windows);
    tolmi::RunManifest run;
    tolmi::Snapshot listing;
    listing.hostDir = windows;
    for (int i = 0; i < count; ++i) {
        char name[32];
        std::snprintf(name, sizeof name, "f%05d.ini", count - i);
        std::string host = windows + "/" + name;
        std::ofstream out(host, std::ios::binary);
        for (int k = 0; k < 60; ++k) out << "key" << k << "=value " << i * k << "\r\n";
        out.close();
        listing.entries.emplace_back(name, name, *tolmi::FileSystem::HostFileTime(host));
    }
    // An installer's files are on the disk long before a run starts.
    sync();
    tolmi::HostCompressedFiles files;
    tolmi::RunStore store(files, dir);
    auto start = Clock::now();
    tolmi::StoreBegin begun = store.Begin(run, listing);
    double took = Seconds(start);
    start = Clock::now();
    tolmi::StoreLoad load = store.Load();
    double loaded = Seconds(start);
    std::printf("keep_copies files=%d saved=%d seconds=%.3f load_and_check_seconds=%.3f\n", count,
                begun.saved ? 1 : 0, took, loaded);
    (void)load;
    store.Remove();
    std::filesystem::remove_all(windows);
}

// The store's part of a start on `count` files of `bytes` bytes of text each, as the
// window's start hands it the listing: its time, the first start and then one that
// replaces the last run, and what it leaves on the disk.
void KeepRun(const std::string& dir, int count, std::size_t bytes) {
    const std::string data = dir + "/data";
    std::filesystem::create_directories(data);
    std::mt19937 random(7);
    const char* words[] = {"[386Enh]", "device=", "*vpicd", "\r\n", "load=", "c:\\windows", "1"};
    for (int i = 0; i < count; ++i) {
        char name[32];
        std::snprintf(name, sizeof name, "/Data%07d.Txt", i);
        std::string text;
        while (text.size() < bytes) text += words[random() % 7];
        text.resize(bytes);
        std::ofstream(data + name, std::ios::binary) << text;
    }
    sync();
    tolmi::DriveTable drives;
    drives.Set('D', tolmi::DriveType::Fixed, data);
    tolmi::FileSystem fs(drives);
    const tolmi::Snapshot start = tolmi::TakeSnapshot(fs, "d:\\*.txt", "d:\\");
    tolmi::HostCompressedFiles files;
    tolmi::RunStore store(files, dir);
    double seconds[2] = {0, 0};
    bool saved = true;
    for (double& took : seconds) {
        auto begun = Clock::now();
        saved = store.Begin(tolmi::RunManifest{}, start).saved && saved;
        took = Seconds(begun);
    }
    auto stopping = Clock::now();
    saved = store.MarkStopped(start, "01/01(Mon) 00:00").ok() && saved;
    const double stop = Seconds(stopping);
    // The next program start finds that stopped run and reads its manifest.
    auto loading = Clock::now();
    const bool stopped = tolmi::RunStore(files, dir).Load().state == tolmi::StoreState::Stopped;
    const double load = Seconds(loading);
    // What the store takes on the disk: its files' blocks.
    std::uintmax_t onDisk = 0;
    int kept = 0;
    for (const auto& e : std::filesystem::directory_iterator(store.Directory())) {
        struct stat st {};
        if (::stat(e.path().c_str(), &st) == 0)
            onDisk += static_cast<std::uintmax_t>(st.st_blocks) * 512;
        ++kept;
    }
    std::printf(
        "keep_run files=%d bytes_each=%zu saved=%d first_start_seconds=%.3f "
        "next_start_seconds=%.3f "
        "stop_seconds=%.3f next_program_start_load_seconds=%.3f store_files=%d "
        "store_disk_mb=%.1f manifest_mb=%.1f\n",
        count, bytes, saved && stopped ? 1 : 0, seconds[0], seconds[1], stop, load, kept,
        onDisk / 1048576.0, std::filesystem::file_size(store.ManifestPath()) / 1048576.0);
    store.Remove();
    std::filesystem::remove_all(data);
}

void Diff(const char* what, const std::string& a, const std::string& b) {
    auto start = Clock::now();
    tolmi::ContentDiff d = tolmi::ContentDiff::Compare(a, b);
    std::printf("diff case=%s bytes=%zu kind=%d rows=%zu seconds=%.3f\n", what, a.size(),
                static_cast<int>(d.kind), d.lines.size(), Seconds(start));
}

}  // namespace

int main(int argc, char** argv) {
    if (argc < 2) {
        std::fprintf(stderr, "usage: %s WORK_DIR\n", argv[0]);
        return 2;
    }
    const std::string dir = argv[1];
    for (std::uint64_t mib : {16, 256, 1024}) {
        std::printf("compress_peak file_mib=%llu extra_kib=%ld\n",
                    static_cast<unsigned long long>(mib), CompressPeakKiB(dir, mib << 20));
    }
    KeepCopies(dir, 1000);
    for (int count : {10'000, 100'000}) KeepRun(dir, count, 0);
    // The worst case of the default limits: every file read for a copy is 64 KiB of text.
    KeepRun(dir, 1100, 64 * 1024);

    std::vector<std::string> lines;
    for (int i = 0; i < 30'000; ++i)
        lines.push_back("key" + std::to_string(i) + "=" + std::to_string(i % 7));
    auto join = [](const std::vector<std::string>& v) {
        std::string s;
        for (const std::string& l : v) s += l + "\r\n";
        return s;
    };
    const std::string base = join(lines);
    std::vector<std::string> edited = lines;
    edited[100] = "changed";
    edited.insert(edited.begin() + 20'000, "added");
    Diff("two_changes", base, join(edited));
    std::vector<std::string> rewritten;
    for (int i = 0; i < 30'000; ++i) rewritten.push_back("new" + std::to_string(i));
    Diff("rewritten", base, join(rewritten));
    std::vector<std::string> shuffled = lines;
    std::shuffle(shuffled.begin(), shuffled.end(), std::mt19937(1));
    Diff("shuffled", base, join(shuffled));
    std::vector<std::string> reversed(lines.rbegin(), lines.rend());
    Diff("reversed", base, join(reversed));
    return 0;
}
