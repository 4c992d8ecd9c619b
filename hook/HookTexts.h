#pragma once

#include <string>

namespace tolmi::hook {

// Every fixed Japanese text of the package-manager hook, each written once here, CP932, built
// once. A line the hook prints begins with `prefix`.
struct HookTexts {
    using Text = std::string;

    Text prefix = J("tolmi: ");
    Text recorded = J(" 件の変更を記録しました");  // after the number
    // Recorded, but tolmi-cli's report could not be read.
    Text recordedUncounted =
        J("変更を記録しましたが、tolmi-cli の報告を読めないため件数はわかりません");
    Text interruptedKept = J(" 件の変更を、中断された前回の監視として記録しました");

    // tolmi-cli itself: not there, not started, out of time, ended by a signal or failing.
    Text cliMissing = J("tolmi-cli が見つからないため、変更を記録しません");
    Text cliNotStarted = J("tolmi-cli を起動できません: ");
    Text cliTimedOut = J("tolmi-cli が時間内に終わらないため止めました (");
    Text seconds = J(" 秒)");
    Text cliSignalled = J("tolmi-cli が異常終了しました (シグナル ");
    Text cliFailed = J("tolmi-cli が失敗しました (終了コード ");
    Text closeParen = J(")");

    // What tolmi-cli answered at the stop.
    Text stopTimedOut = J("比較が時間内に終わらないため打ち切りました。この記録は未完了です (");
    Text noOpenRun = J("開始した監視がないため、変更を記録しませんでした");
    Text unreadable =
        J("監視しているファイルを読み込めないため、変更を記録しませんでした (監視は続いています)");
    Text windowOwned = J("この監視はウィンドウで開始されたものなので、止めませんでした");
    Text otherVersion = J("記録場所がほかの版のトルミのものなので、記録しません");
    Text usage = J("tolmi-cli がこのフックの指定を受け付けません");
    Text ioError = J("tolmi-cli が記録場所を読み書きできません");

    // What tolmi-cli answered at the start.
    Text alreadyOpen = J("前回の監視を止められないため、新しい監視を開始しませんでした");
    Text nothingMatched = J("監視するファイルが見つかりません");
    Text startFailed = J("監視を開始できません: ");

    // The hook's own store, settings and apt's stream.
    Text storeUnusable = J("記録場所を使えません: ");
    Text storeNotRoots = J("root のディレクトリではありません");
    Text recordFailed = J("記録を書き込めません: ");
    Text confUnreadable = J("設定ファイルを読み込めないため、既定の設定で監視します: ");
    Text streamUnread = J("apt からパッケージの情報を読み込めません: ");

    // The journal's one-line message: "N 件の変更 (追加 a, 削除 d, 更新 u): field", and the
    // word for a record the stop did not finish.
    Text interruptedText = J("中断");
    Text journalMessage = J(" 件の変更 (追加 ");
    Text journalDeleted = J(", 削除 ");
    Text journalUpdated = J(", 更新 ");
    Text journalField = J("): ");

  private:
    // The source holds the texts as UTF-8 for readability; the logic works with CP932.
    static std::string J(const char* utf8);
};

const HookTexts& HT();

}  // namespace tolmi::hook
