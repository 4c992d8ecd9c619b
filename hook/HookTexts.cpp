#include "hook/HookTexts.h"

#include "platform/Text.h"

namespace tolmi::hook {

namespace {

// The source holds the texts as UTF-8 for readability; the logic works with CP932.
std::string J(const char* utf8) {
    return text::FromUtf8(utf8);
}

HookTexts Build() {
    HookTexts t;
    t.prefix = J("tolmi: ");
    t.recorded = J(" 件の変更を記録しました");
    t.recordedUncounted =
        J("変更を記録しましたが、tolmi-cli の報告を読めないため件数はわかりません");
    t.interruptedKept = J(" 件の変更を、中断された前回の監視として記録しました");
    t.cliMissing = J("tolmi-cli が見つからないため、変更を記録しません");
    t.cliNotStarted = J("tolmi-cli を起動できません: ");
    t.cliTimedOut = J("tolmi-cli が時間内に終わらないため止めました (");
    t.seconds = J(" 秒)");
    t.cliSignalled = J("tolmi-cli が異常終了しました (シグナル ");
    t.cliFailed = J("tolmi-cli が失敗しました (終了コード ");
    t.closeParen = J(")");
    t.stopTimedOut = J("比較が時間内に終わらないため打ち切りました。この記録は未完了です (");
    t.noOpenRun = J("開始した監視がないため、変更を記録しませんでした");
    t.unreadable =
        J("監視しているファイルを読み込めないため、変更を記録しませんでした (監視は続いています)");
    t.windowOwned = J("この監視はウィンドウで開始されたものなので、止めませんでした");
    t.otherVersion = J("記録場所がほかの版のトルミのものなので、記録しません");
    t.usage = J("tolmi-cli がこのフックの指定を受け付けません");
    t.ioError = J("tolmi-cli が記録場所を読み書きできません");
    t.alreadyOpen = J("前回の監視を止められないため、新しい監視を開始しませんでした");
    t.nothingMatched = J("監視するファイルが見つかりません");
    t.startFailed = J("監視を開始できません: ");
    t.storeUnusable = J("記録場所を使えません: ");
    t.storeNotRoots = J("root のディレクトリではありません");
    t.recordFailed = J("記録を書き込めません: ");
    t.confUnreadable = J("設定ファイルを読み込めないため、既定の設定で監視します: ");
    t.streamUnread = J("apt からパッケージの情報を読み込めません: ");
    t.interruptedText = J("中断");
    t.journalMessage = J(" 件の変更 (追加 ");
    t.journalDeleted = J(", 削除 ");
    t.journalUpdated = J(", 更新 ");
    t.journalField = J("): ");
    return t;
}

}  // namespace

const HookTexts& HT() {
    static const HookTexts texts = Build();
    return texts;
}

}  // namespace tolmi::hook
