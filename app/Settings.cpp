#include "app/Settings.h"

#include <algorithm>
#include <array>
#include <charconv>
#include <cstddef>
#include <cstdint>
#include <string>

#include "app/Environment.h"
#include "platform/Text.h"

namespace tolmi {

namespace {

constexpr const char* kWindowSection = "Window";
constexpr const char* kTolmiSection = "Tolmi";
constexpr const char* kStoreSection = "Store";
constexpr const char* kWatchRegistryKey = "WatchRegistry";
constexpr std::size_t kLimitRoom = 20;  // the digits of any 64-bit number

constexpr std::size_t kBackupFlagsRoom = 4;
constexpr std::size_t kBackupExtensionRoom = 3;
constexpr std::size_t kEditorCommandRoom = 179;
constexpr std::size_t kLogFileNameRoom = 12;
constexpr std::size_t kPatternRoom = 79;
constexpr int kPatternKeys = 9;
constexpr int kCopyOffset = 240;  // twips per copy already running

constexpr const char* kDefaultLogFileName = "TOLMILOG.TXT";

// Window coordinates are 16-bit: a stored value or a sum beyond that range is held at its
// edge rather than wrapped round to the other side of the screen.
int ClampTo16Bit(long long value) {
    return static_cast<int>(std::clamp<long long>(value, -32768, 32767));
}

std::string SearchDirKey(int number) {
    return "SearchDir" + std::to_string(number);
}

// Only the value 1 ticks, as with the digits of BackupFlags; 0, 2, -1 or a word leave
// the item unticked.
bool IsTicked(long value) {
    return value == 1;
}

const char* Digit(bool ticked) {
    return ticked ? "1" : "0";
}

// Worked out in wide arithmetic: a large screen in twips already leaves 16 bits.
int DefaultLeft(const MainWindowModel& model) {
    return ClampTo16Bit((static_cast<long long>(model.frame.screenWidth) - model.frame.width) / 2);
}

int DefaultTop(const MainWindowModel& model) {
    return ClampTo16Bit((static_cast<long long>(model.frame.screenHeight) - model.frame.height) /
                        3);
}

long long CopyOffset(const MainWindowModel& model) {
    return static_cast<long long>(model.paths.instanceCount - 1) * kCopyOffset;
}

// The stored edge, or its default; `defaulted` tells which. Only a value that is not in the
// file follows a change of the default.
int ReadEdge(const Profile& profile, const MainWindowModel& model, const char* key,
             int defaultValue, bool& defaulted) {
    const long value =
        profile.GetPrivateProfileInt(kWindowSection, key, defaultValue, model.paths.settingsPath);
    defaulted = value == defaultValue &&
                profile.GetPrivateProfileInt(kWindowSection, key, defaultValue + 1L,
                                             model.paths.settingsPath) == defaultValue + 1L;
    return ClampTo16Bit(value);
}

// A limit (bytes, or files): the whole value a decimal number, else the default.
std::uint64_t ReadLimit(const Profile& profile, const MainWindowModel& model, const char* key,
                        std::uint64_t defaultValue) {
    const std::string value = text::TrimRight(text::TrimLeft(profile.GetPrivateProfileString(
        kStoreSection, key, "", kLimitRoom, model.paths.settingsPath)));
    std::uint64_t limit = 0;
    auto [end, ec] = std::from_chars(value.data(), value.data() + value.size(), limit);
    if (value.empty() || ec != std::errc() || end != value.data() + value.size())
        return defaultValue;
    return limit;
}

}  // namespace

void ReadWindowSize(MainWindowModel& model, const Profile& profile) {
    WindowFrame& frame = model.frame;
    const long width = profile.GetPrivateProfileInt(kWindowSection, "ClientWidth", 0,
                                                    model.paths.settingsPath);
    const long height = profile.GetPrivateProfileInt(kWindowSection, "ClientHeight", 0,
                                                     model.paths.settingsPath);
    // Both or none: half a size is no size the user left the window at.
    if (width > 0 && height > 0) {
        const int keptWidth = ClampTo16Bit(width);
        const int keptHeight = ClampTo16Bit(height);
        frame.width += keptWidth - frame.clientWidth;
        frame.height += keptHeight - frame.clientHeight;
        frame.clientWidth = keptWidth;
        frame.clientHeight = keptHeight;
        frame.sizeStored = true;
    }
    frame.clientWidthAtLoad = frame.clientWidth;
    frame.clientHeightAtLoad = frame.clientHeight;
}

void ReadWindowPosition(MainWindowModel& model, const Profile& profile) {
    if (model.frame.windowState != WindowState::Normal) return;
    // The default position is worked out from the size the window opens at.
    ReadWindowSize(model, profile);

    // Negative positions are read as negative: the window was left of or above the screen.
    int posX = ReadEdge(profile, model, "PosX", DefaultLeft(model), model.frame.leftDefaulted);
    int posY = ReadEdge(profile, model, "PosY", DefaultTop(model), model.frame.topDefaulted);

    model.frame.left = ClampTo16Bit(posX + CopyOffset(model));
    model.frame.top = ClampTo16Bit(posY + CopyOffset(model));
}

void PlaceDefaultedEdges(MainWindowModel& model) {
    if (model.frame.leftDefaulted)
        model.frame.left = ClampTo16Bit(DefaultLeft(model) + CopyOffset(model));
    if (model.frame.topDefaulted)
        model.frame.top = ClampTo16Bit(DefaultTop(model) + CopyOffset(model));
}

void ReadOptionSettings(MainWindowModel& model, const Profile& profile) {
    model.options.logAtStop = IsTicked(
        profile.GetPrivateProfileInt(kTolmiSection, "SaveLog", 0, model.paths.settingsPath));
    model.options.minimizeWhileRunning = IsTicked(
        profile.GetPrivateProfileInt(kTolmiSection, "BreakIcon", 0, model.paths.settingsPath));
}

void ReadBackupSettings(MainWindowModel& model, const Profile& profile) {
    std::array<bool, 4>& backup = model.options.backup;
    if (!model.paths.FirstCopy()) {
        // Only the first copy ever touches the system files and their copies.
        backup.fill(false);
        model.paths.backupExtension.clear();
        return;
    }

    std::string flags = profile.GetPrivateProfileString(kTolmiSection, "BackupFlags", "0000",
                                                        kBackupFlagsRoom, model.paths.settingsPath);
    for (std::size_t i = 0; i < backup.size(); ++i) {
        backup[i] = i < flags.size() && flags[i] == '1';
    }

    model.paths.backupExtension = profile.GetPrivateProfileString(
        kTolmiSection, "BackupExtensions", "BAK", kBackupExtensionRoom, model.paths.settingsPath);
}

void ReadStoreSettings(MainWindowModel& model, const Profile& profile) {
    if (!model.paths.FirstCopy()) {
        // Only the first copy keeps a run's copies; what it would keep is not ours to set.
        model.options.keepCopies = false;
        model.options.compareContent = false;
        return;
    }
    const std::string& path = model.paths.settingsPath;
    model.options.keepCopies =
        IsTicked(profile.GetPrivateProfileInt(kStoreSection, "KeepCopies", 1, path));
    model.options.compareContent =
        IsTicked(profile.GetPrivateProfileInt(kStoreSection, "CompareContent", 0, path));
    model.paths.keepCopiesAtLoad = model.options.keepCopies;
    model.paths.compareContentAtLoad = model.options.compareContent;
    model.paths.storeLimits.perFile =
        ReadLimit(profile, model, "FileLimit", StoreLimits::kDefaultPerFile);
    model.paths.storeLimits.perRun =
        ReadLimit(profile, model, "RunLimit", StoreLimits::kDefaultPerRun);
    model.paths.storeLimits.files =
        ReadLimit(profile, model, "RunFiles", StoreLimits::kDefaultFiles);
    model.paths.historyLimits.runs =
        ReadLimit(profile, model, "HistoryRuns", HistoryLimits::kDefaultRuns);
    model.paths.historyLimits.bytes =
        ReadLimit(profile, model, "HistoryBytes", HistoryLimits::kDefaultBytes);
}

void ReadRegistrySetting(MainWindowModel& model, const Profile& profile,
                         const std::string& winePrefix) {
    model.paths.winePrefix = winePrefix;
    if (!model.paths.FirstCopy()) {
        model.options.watchRegistry = false;
        model.paths.watchRegistryAtLoad = false;
        return;
    }
    // Without the key the default follows the drives: a prefix's registry is worth watching.
    const long stored = profile.GetPrivateProfileInt(kStoreSection, kWatchRegistryKey, -1,
                                                     model.paths.settingsPath);
    model.options.watchRegistry = stored == -1 ? !winePrefix.empty() : IsTicked(stored);
    model.paths.watchRegistryAtLoad = model.options.watchRegistry;
}

namespace {

constexpr const char* kLanguageKey = "Language";

const char* LanguageCode(Language language) {
    return language == Language::English ? "en" : "ja";
}

}  // namespace

void ReadLanguageSetting(MainWindowModel& model, const Profile& profile) {
    const std::string code = text::Lower(text::TrimRight(profile.GetPrivateProfileString(
        kTolmiSection, kLanguageKey, "", 8, model.paths.settingsPath)));
    model.language.shown = code == "en" ? Language::English : Language::Japanese;
    model.language.atLoad = model.language.shown;
}

void ReadEditorCommand(MainWindowModel& model, const Profile& profile) {
    std::string command = text::TrimRight(profile.GetPrivateProfileString(
        kTolmiSection, "EditProgCmd", "", kEditorCommandRoom, model.paths.settingsPath));
    model.paths.editorCommand = command.empty() ? DefaultEditorCommand(profile) : command;
}

void ReadLogFileName(MainWindowModel& model, const Profile& profile) {
    model.paths.logFileName =
        profile.GetPrivateProfileString(kTolmiSection, "LogFileName", kDefaultLogFileName,
                                        kLogFileNameRoom, model.paths.settingsPath);
    // An empty (or all-blank) name would make the log path the program directory itself,
    // which can never be opened as a file: every log entry would be lost.
    if (text::TrimRight(model.paths.logFileName).empty())
        model.paths.logFileName = kDefaultLogFileName;
    FormLogFilePath(model);
}

void LoadPatternList(MainWindowModel& model, const Profile& profile) {
    auto readPattern = [&](int number) {
        return text::TrimRight(profile.GetPrivateProfileString(
            kTolmiSection, SearchDirKey(number), "", kPatternRoom, model.paths.settingsPath));
    };

    std::string first = readPattern(1);
    model.input.patterns.push_back(first.empty() ? DefaultSearchPattern(model) : first);
    for (int number = 2; number <= kPatternKeys; ++number) {
        std::string pattern = readPattern(number);
        if (!pattern.empty()) model.input.patterns.push_back(pattern);
    }
}

SaveResult SaveSettings(const MainWindowModel& model, const Profile& profile) {
    // A write that fails leaves the file as it was. Each key is still tried on its own, and
    // the first failure is kept for the caller to tell the user once.
    const std::string& path = model.paths.settingsPath;
    bool firstCopy = model.paths.instanceCount == 1;
    SaveResult result;
    auto write = [&](const char* section, const std::string& key, const std::string& value) {
        std::string reason;
        if (profile.WritePrivateProfileString(section, key, value, path, &reason)) return;
        if (result.saved) result.reason = reason;
        result.saved = false;
    };

    if (model.frame.windowState == WindowState::Normal && firstCopy) {
        write(kWindowSection, "PosX", std::to_string(model.frame.left));
        write(kWindowSection, "PosY", std::to_string(model.frame.top));
        const WindowFrame& frame = model.frame;
        if (frame.sizeStored || frame.clientWidth != frame.clientWidthAtLoad ||
            frame.clientHeight != frame.clientHeightAtLoad) {
            write(kWindowSection, "ClientWidth", std::to_string(frame.clientWidth));
            write(kWindowSection, "ClientHeight", std::to_string(frame.clientHeight));
        }
    }

    write(kTolmiSection, "SaveLog", Digit(model.options.logAtStop));
    write(kTolmiSection, "BreakIcon", Digit(model.options.minimizeWhileRunning));

    if (firstCopy) {
        std::string flags;
        for (bool ticked : model.options.backup) flags += Digit(ticked);
        write(kTolmiSection, "BackupFlags", flags);
    }

    if (model.paths.editorChanged) write(kTolmiSection, "EditProgCmd", model.paths.editorCommand);

    // The last item becomes SearchDir1. An empty item uses up its number without a write,
    // so that key keeps what it had.
    std::size_t n = model.input.patterns.size();
    for (int k = 1; n != 0 && k <= kPatternKeys; --n, ++k) {
        const std::string& item = model.input.patterns[n - 1];
        if (!item.empty()) write(kTolmiSection, SearchDirKey(k), item);
    }

    // The run store's switches come last and only once the user changed them, so that a
    // file that never had them stays exactly as it always was. The limits are the user's
    // to edit in the file; the program never writes them.
    // A key of its own, written only once the user chose another language, so that a file
    // that never had it stays as it always was.
    if (model.language.shown != model.language.atLoad)
        write(kTolmiSection, kLanguageKey, LanguageCode(model.language.shown));

    if (firstCopy) {
        if (model.options.keepCopies != model.paths.keepCopiesAtLoad)
            write(kStoreSection, "KeepCopies", Digit(model.options.keepCopies));
        if (model.options.compareContent != model.paths.compareContentAtLoad)
            write(kStoreSection, "CompareContent", Digit(model.options.compareContent));
        if (model.options.watchRegistry != model.paths.watchRegistryAtLoad)
            write(kStoreSection, kWatchRegistryKey, Digit(model.options.watchRegistry));
    }
    return result;
}

}  // namespace tolmi
