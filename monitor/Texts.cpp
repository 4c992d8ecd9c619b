#include "monitor/Texts.h"

#include "platform/Text.h"

namespace tolmi {

namespace {

// The source holds the texts as UTF-8 for readability; the program works with CP932.
std::string J(const char* utf8) { return text::FromUtf8(utf8); }

Texts Build() {
    Texts t;
    t.title = J("トルミ");
    t.titleRunning = J("トルミ - ");
    t.cmdWatch = J("監視(&W)");
    t.cmdStop = J("中止(&P)");
    t.cmdStart = J("開始(&S)");
    t.cmdDel = J("削除(&D)");
    t.lblFile = J("ファイル(&F):");
    t.noFiles = J("ファイルが見つかりません");
    t.noChanges = J("変更はありません");
    t.kindDeleted = J("削除");
    t.kindAdded = J("追加");
    t.kindUpdated = J("更新");
    t.deletedMark = "*** ";
    t.tooManyCopies = J("本プログラムが同時に実行できるのは\n20までです。");
    t.errorTitle = J("エラー");
    t.confirmDelete = J("削除するファイル:");
    t.confirmDeleteTitle = J("ファイル削除の確認");
    t.deleteFailed = J("ファイルを削除できませんでした:");
    t.lastStopWas = J("前回の監視中止時刻は");
    t.wasSuffix = J(" でした。");
    t.startWas = J("監視開始時刻は");
    t.isSuffix = J(" です。");
    t.reportTitle = J("報告の義務");
    t.aboutTitle = J("バージョン情報");
    t.aboutText = J("  トルミ  Version 1.00\nトルミ開発チーム 作");
    t.mnuOption = J("オプション(&O)");
    t.mnuHelp = J("ヘルプ(&H)");
    t.mnuIcon = J("監視中はアイコン(&I)");
    t.mnuLog = J("中止時にログ出力(&L)");
    t.mnuClip = J("ClipBoardにコピー(&B)");
    t.mnuBkupConfig = J("config.sys の退避(&C)");
    t.mnuBkupAutoexec = J("autoexec.bat の退避(&A)");
    t.mnuBkupWinIni = J("win.ini の退避(&W)");
    t.mnuBkupSystemIni = J("system.ini の退避(&S)");
    t.mnuEditor = J("エディタの設定(&E)...");
    t.mnuContents = J("目次(&C)");
    t.mnuVerInfo = J("バージョン情報(&A)...");
    t.changedAt = J(" の");
    t.changedAtSuffix = J("行以降で変更箇所を検出しました。");
    t.openEditor = J("エディタで確認しますか ?");
    t.editorFailed = J("エディタを起動できませんでした:");
    t.logWave = " \x81\x60 ";  // the wave dash exactly as 0x81 0x60
    t.logTarget = J("対象ファイル: ");
    t.logNoChange = J("  変更なし");
    t.logFailed = J("ログファイルに書き込めませんでした:");
    t.editTitle = J("エディタの設定");
    t.editLabel1 = J("行番号ジャンプ機能を持つエディタを フルパスで入力して下さい。");
    t.editLabel2 = J("起動パラメタに変数 #line が指定できます。");
    t.editOk = "&OK";
    t.editCancel = J("ｷｬﾝｾﾙ");
    t.editHelp = J("ﾍﾙﾌﾟ(&H)");
    t.cannotCompare = J(" の変更を検出しましたが、次のファイルを開けないため比較できません:");
    t.deleteLost = J("一覧のファイルを特定できません。");
    t.drivesProblem = J("ドライブ表に問題があります:");
    t.skippedEntries = J("次の項目は読めなかったため、一覧に含まれていません:");
    t.skippedMore = J("ほか ");
    t.skippedMoreSuffix = J(" 件");
    t.settingsFailed = J("設定を保存できませんでした:");
    return t;
}

}  // namespace

const Texts& T() {
    static const Texts texts = Build();
    return texts;
}

}  // namespace tolmi
