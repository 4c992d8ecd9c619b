#pragma once

#include <string>

#include "platform/TextTranslator.h"

namespace tolmi {

// The fixed texts of the windows that show kept runs: the history, the comparison of two
// runs, the export of a report. CP932, built at first use and again in the language the
// windows are switched to, as the program's other tables.
struct HistoryTexts {
  public:
    explicit HistoryTexts(TextTranslator translate = nullptr) : translate_(translate) {}

  private:
    TextTranslator translate_;

  public:
    using Text = std::string;

    // The main window's menu items.
    Text mnuHistory = J("監視の履歴(&H)...");
    Text mnuExport = J("報告を書き出す(&P)...");
    Text mnuSystemHistory = J("システムの変更履歴(&Z)...");

    // The export of a report, or of a comparison.
    Text exportTitle = J("報告を書き出す");
    Text filterText = J("テキスト (UTF-8) (*.txt)");
    Text filterJson = J("JSON (*.json)");
    Text filterHtml = J("HTML (*.html *.htm)");
    Text filterDiff = J("統一差分形式 (*.diff *.patch)");
    Text exportFailed = J("報告を書き出せませんでした:");  // a line feed, the file, the reason
    Text exportNoDirectory = J("書き出し先のディレクトリがありません");

    // The history window.
    Text historyTitle = J("監視の履歴");
    Text systemHistoryTitle = J("システムの変更履歴 (読み取り専用)");
    Text colStart = J("開始");
    Text colStop = J("中止");
    Text colField = J("ファイル");
    Text colAdded = J("追加");
    Text colDeleted = J("削除");
    Text colUpdated = J("更新");
    Text colPinned = J("固定");
    Text colNote = J("メモ");
    Text damagedRun = J("(壊れています) ");  // followed by why
    Text pinnedMark = J("固定");
    Text historyEmpty = J("履歴にはまだ監視がありません。");
    Text historyUnreadable = J("履歴を読めません: ");
    Text historyCount = J("監視の数: ");  // followed by the count
    Text cmdOpen = J("開く(&O)");
    Text cmdCompare = J("比較(&C)...");
    Text cmdDeleteRun = J("削除(&D)");
    Text cmdCopyReport = J("報告をコピー(&B)");
    Text cmdPin = J("固定(&F)");
    Text cmdNote = J("メモ(&M)...");
    Text cmdCloseWindow = J("閉じる");
    Text openWhileRunning = J("監視中は開けません。");
    Text compareNeedsTwo = J("比較する監視を 2 つ選んでください。");
    Text deleteRunQuestion = J("この監視の記録を削除しますか ?");  // a line feed, the run
    Text deleteRunTitle = J("履歴の削除の確認");
    Text historyWriteFailed = J("履歴に書き込めません: ");
    Text runDamaged = J("この監視の記録は壊れているため開けません: ");
    Text noteTitle = J("メモ");
    Text noteLabel = J("この監視のメモ(&M):");
    Text systemStoreHint = J("パッケージの導入と削除のたびに記録された変更です。");

    // The main window while it shows a kept run.
    Text shownKeptRun = J("履歴の監視を表示中 (読み取り専用): ");  // followed by the start
    Text shownNewestRun = J("履歴の最新の監視を表示中: ");

    // The comparison of two runs.
    Text compareTitle = J("実行の比較");
    Text runA = J("実行 A: ");
    Text runB = J("実行 B: ");
    Text colCode = J("符号");
    Text colKindA = J("A の種類");
    Text colTimeA = J("A の日時");
    Text colName = J("名前");
    Text colKindB = J("B の種類");
    Text colTimeB = J("B の日時");
    Text filterLabel = J("表示(&S):");
    Text filterChanged = J("差分のみ");
    Text filterAll = J("すべて");
    Text codeSame = J("= 同じ種類、同じ日時");
    Text codeTimeDiffers = J("~ 同じ種類、日時が違う");
    Text codeKindDiffers = J("≠ 種類が違う");
    Text codeOnlyA = J("< 実行 A だけ");
    Text codeOnlyB = J("> 実行 B だけ");
    Text cmdContentDiff = J("内容の比較(&D)");
    Text cmdCandidates = J("両方に出た更新を除外候補にする(&X)...");
    Text cmdExportComparison = J("書き出す(&E)...");
    Text compareCounts = J("件数: ");  // followed by "= n  ~ n ..."
    Text sideStart = J("開始時");
    Text sideStop = J("中止時");
    Text sideStopA = J("実行 A の中止時");
    Text sideStopB = J("実行 B の中止時");
    Text noContentsBoth = J("両方の実行の中止時の内容がないため、比較できません。");

    // The exclude candidates of a comparison.
    Text candidatesTitle = J("除外候補");
    Text candidatesText = J("チェックした名前を除外ファイルに加えます。見出し: ");  // the scope
    Text cmdSaveCandidates = J("保存(&S)");
    Text cmdCancel = J("キャンセル");
    Text candidatesFailed = J("除外ファイルに書き込めません: ");
    Text candidatesNoProgramDir = J("プログラムのディレクトリが見つかりません");

  private:
    std::string J(const char* utf8) const;
};

// The texts in the language the windows speak.
const HistoryTexts& HT();
// Builds the shown texts again through `translate` (nullptr: Japanese), as TranslateTexts.
void TranslateHistoryTexts(TextTranslator translate);
inline constexpr const char* kHistoryTextsTable = "tolmi::HistoryTexts";

}  // namespace tolmi
