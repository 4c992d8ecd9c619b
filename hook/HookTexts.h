#pragma once

#include <string>

namespace tolmi::hook {

// Every fixed Japanese text of the package-manager hook, CP932, built once. A line the hook
// prints begins with `prefix`.
struct HookTexts {
    std::string prefix;             // "tolmi: "
    std::string recorded;           // " 件の変更を記録しました" (after the number)
    std::string recordedUncounted;  // recorded, but the report could not be read
    std::string interruptedKept;  // " 件の変更を、中断された前回の監視として記録しました"
    std::string cliMissing;      // tolmi-cli not found
    std::string cliNotStarted;   // "tolmi-cli を起動できません: "
    std::string cliTimedOut;     // "tolmi-cli が時間内に終わりません ("
    std::string seconds;         // " 秒)"
    std::string cliSignalled;    // "tolmi-cli が異常終了しました (シグナル "
    std::string cliFailed;       // "tolmi-cli が失敗しました (終了コード "
    std::string closeParen;      // ")"
    std::string stopTimedOut;    // the stop ran out of time: kept as incomplete
    std::string noOpenRun;       // stop: no run was open
    std::string unreadable;      // stop: what the run watches could not be read
    std::string windowOwned;     // stop: the run belongs to the window
    std::string otherVersion;    // a store of another version
    std::string usage;           // tolmi-cli refused the hook's command line
    std::string ioError;         // tolmi-cli could not read or write the store
    std::string alreadyOpen;     // start: a run is still open
    std::string nothingMatched;  // start: no file matched the field
    std::string startFailed;     // "監視を開始できません: "
    std::string storeUnusable;   // "記録場所を使えません: "
    std::string storeNotRoots;   // the store is not the hook's own directory
    std::string recordFailed;    // "記録を書き込めません: "
    std::string confUnreadable;  // "設定ファイルを読み込めないため、既定の設定で監視します: "
    std::string streamUnread;     // "apt の情報を読み込めません: "
    std::string interruptedText;  // 中断
    std::string journalMessage;   // " 件の変更 (追加 " ... for the journal's MESSAGE
    std::string journalDeleted;   // ", 削除 "
    std::string journalUpdated;   // ", 更新 "
    std::string journalField;     // "): "
};

const HookTexts& HT();

}  // namespace tolmi::hook
