#include "monitor/Texts.h"

#include "platform/Text.h"

namespace tolmi {

namespace {

// The source holds the texts as UTF-8 for readability; the program works with CP932.
std::string J(const char* utf8) {
    return text::FromUtf8(utf8);
}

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
    t.readingFiles = J("ファイルを読み込んでいます: ");
    t.savingRun = J("監視の記録を保存しています...");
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
    t.drivesProblem = J("ドライブ表に問題があります:");
    t.skippedEntries = J("次の項目は読めなかったため、一覧に含まれていません:");
    t.skippedMore = J("ほか ");
    t.skippedMoreSuffix = J(" 件");
    t.editorChooseHint = J("エディタは「エディタの設定」で選べます。");
    t.imgOnOffName = J("監視の状態");
    t.imgOnOffMonitoring = J("監視中です。クリックすると監視開始時刻を表示します。");
    t.imgOnOffIdle = J("監視していません。クリックすると前回の監視中止時刻を表示します。");
    t.imgOnName = J("監視中の絵");
    t.imgOnDescription = J("青い帽子の下で目を見開いたオレンジ色の顔: 監視中");
    t.imgOffName = J("待機中の絵");
    t.imgOffDescription = J("帽子を目深にかぶったオレンジ色の顔: 監視していません");
    t.lstStatusName = J("ファイルの一覧");
    t.lstStatusDescription =
        J("監視中は開始時にパターンに合ったファイル、中止後は削除・追加・更新されたファイル");
    t.txtEditProgName = J("エディタのコマンドライン");
    t.usage =
        J("使い方: tolmi [/f パターン]\n"
          "  /f パターン  ウィンドウが開くとすぐ、パターンに合うファイルの監視を始めます\n"
          "               (例: tolmi /f 'c:\\windows\\*.ini'  tolmi /f '~/文書/*.txt')\n"
          "  --help       この説明を表示して終了します\n"
          "  --version    版を表示して終了します\n"
          "\n"
          "Usage: tolmi [/f PATTERN]\n"
          "  /f PATTERN   watch the files that match PATTERN from the moment the window opens\n"
          "               (e.g. tolmi /f 'c:\\windows\\*.ini'  tolmi /f '~/Documents/*.txt')\n"
          "  --help       print this usage and exit\n"
          "  --version    print the version and exit\n"
          "\n"
          "詳しくは man tolmi / See man tolmi.\n");
    t.usageHelpFile = J("ヘルプ / Help: ");
    t.noDisplay =
        J("tolmi: ウィンドウを開けません。グラフィカルなセッションの中で起動してください"
          " / cannot open a window: start it in a graphical session"
          " (画面のないスクリプトでは / scripts without a display: QT_QPA_PLATFORM=offscreen)");
    t.cannotStop =
        J("ディレクトリを読めないため、監視を中止できません。"
          "ファイルが削除されたかどうかは分かりません:");
    t.backupFailed =
        J("次のファイルを退避できませんでした。前回の退避ファイルはそのまま残し、"
          "監視中止時にはこのファイルを比較しません:");
    t.settingsFailed = J("設定を保存できませんでした:");

    t.mnuKeepCopies = J("変更内容を保存(&K)");
    t.mnuCompareContent = J("内容も比較(&T)");
    t.mnuUndoAll = J("すべて元に戻す(&R)...");
    t.mnuSuspend = J("監視を保留して終了(&Q)");
    t.ctxShowDiff = J("変更内容の表示(&V)...");
    t.ctxUndo = J("元に戻す(&U)...");
    t.ctxDelete = J("削除(&D)...");
    t.resumeAsk = J("前回の監視が終了していません。");
    t.resumePattern = J("対象ファイル: ");
    t.resumeStarted = J("監視開始時刻: ");
    t.resumeContinue = J("監視を続けますか ?");
    t.resumeElsewhere =
        J("現在のドライブの割り当てでは、対象ファイルは別のディレクトリにあります。");
    t.resumeWatchedDir = J("監視したディレクトリ: ");
    t.resumeCurrentDir = J("現在のディレクトリ: ");
    t.resumeNoDir = J("(見つかりません)");
    t.resumeDiscard = J("この監視は続けられません。記録を削除しますか ?");
    t.resumeKeepNote =
        J("[いいえ] を選ぶと、記録は元の割り当てのために残り、"
          "このトルミでは変更内容を保存しません。");
    t.storeInUseBy = J("監視の記録は、起動中の別のトルミが使用しています:");
    t.storeInUse = J("起動中の別のトルミが使用しています");
    t.storeNotHere = J("このトルミでは変更内容を保存しません。");
    t.storeDamaged = J("前回の監視の記録が壊れているため、使用できません:");
    t.storeCopiesDamaged = J("次のファイルの開始時の内容が壊れているため、使用できません:");
    t.storeNotSaved = J("変更内容を保存できませんでした:");
    t.storeTruncated = J("記録が途中で切れています");
    t.storeChecksumWrong = J("記録の内容がチェックサムと一致しません");
    t.storeMalformed = J("記録の形式が正しくありません");
    t.storeNewerVersion = J("新しい版のトルミが書いた記録です");
    t.storeKeptChanging = J("読み込む間にも書き換えられていました");
    t.storeRunNotKept = J("この監視は、プログラムを終了すると続けられません。");
    t.storeNotRemoved = J("前回の監視の記録を削除できませんでした:");
    t.storeStopNotSaved =
        J("監視の中止を記録できませんでした。次に起動したときに、"
          "この監視を続けるかどうかを尋ねます:");

    t.confirmUndo = J("元に戻すファイル:");
    t.confirmUndoTitle = J("ファイルを元に戻す確認");
    t.undoChangedSinceStop =
        J("このファイルは監視の中止後にも変更されています。"
          "元に戻すと、中止後の変更は失われます:");
    t.undoStillAsk = J("それでも元に戻しますか ?");
    t.undoFailed = J("ファイルを元に戻せませんでした:");
    t.undoNowGone = J("現在、このファイルはありません");
    t.undoNowFile = J("現在のファイル: ");
    t.undoNowBytes = J(" バイト");
    t.undoNowOtherFile = J(" (中止時とは別のファイルです)");
    t.undoRefusedLink = J("シンボリックリンクに置き換えられているため、元に戻しません");
    t.undoRefusedDirectory = J("ディレクトリに置き換えられているため、元に戻しません");
    t.undoRefusedOther = J("通常のファイルではないものに置き換えられているため、元に戻しません");
    t.undoAllTitle = J("すべて元に戻す");
    t.undoAllAsk = J("監視の開始時の状態に戻します。");
    t.undoAllDelete = J("追加されたファイルの削除: ");
    t.undoAllRestore = J("開始時の内容に戻すファイル: ");
    t.undoAllNoCopy = J("開始時の内容がないため戻せないファイル: ");
    t.countSuffix = J(" 件");
    t.undoAllSure = J("よろしいですか ?");
    t.undoAllChanged =
        J("次のファイルは監視の中止後にも変更されています。"
          "元に戻すと、中止後の変更は失われます:");
    t.undoAllChangedAsk =
        J("これらのファイルも元に戻しますか ?\n"
          "(いいえ: これらのファイルはそのままにして、ほかを元に戻します)");
    t.undoAllDone = J("すべて元に戻しました。");
    t.undoAllDoneCount = J("元に戻したファイル: ");
    t.undoAllNotDone = J("次のファイルは元に戻せませんでした:");
    t.undoLeftAsIs = J("監視の中止後に変更されたため、そのままにしました");

    t.fileMissing = J("ファイルがありません");
    t.fileNotOrdinary = J("通常のファイルではありません");
    t.fileTooLarge = J("ファイルが大きすぎます");
    t.fileChanged = J("読み込み中に書き換えられました");
    t.fileReadFailed = J("読み込めません");
    t.fileWriteFailed = J("書き込めません");
    t.fileDamaged = J("内容が壊れています");

    t.diffTitle = J("変更内容 - ");
    t.diffOpenEditor = J("エディタで開く");
    t.diffUndo = J("元に戻す");
    t.diffClose = J("閉じる");
    t.diffColumnOld = J("開始時");
    t.diffColumnNew = J("現在");
    t.diffColumnText = J("内容");
    t.diffIdentical = J("内容は開始時と同じです。変わったのは日時だけです。");
    t.diffLineEndsOnly = J("変わったのは改行コードだけです。");
    t.diffLineEndsAlso = J("改行コードも変わりました。");
    t.diffLineEndsWere = J("改行コード: ");
    t.diffArrow = J(" → ");
    t.diffFinalLineEndAdded = J("最後の行に改行が付きました。");
    t.diffFinalLineEndRemoved = J("最後の行の改行がなくなりました。");
    t.lineEndsNone = J("なし");
    t.lineEndsMixed = J("混在");
    t.diffEndChangedLines = J("改行コードだけが変わった行: ");
    t.diffAndMore = J(" ほか ");
    t.diffLineCount = J(" 行");
    t.diffEncodingWas = J("文字コード: ");
    t.diffEncodingOld = J("開始時の文字コード(&S):");
    t.diffEncodingNew = J("現在の文字コード(&C):");
    t.encodingCp932 = J("シフトJIS");
    t.encodingUtf8 = J("UTF-8");
    t.diffBinary = J("テキストではないため、行ごとには比較できません。");
    t.diffSizeOld = J("開始時のサイズ: ");
    t.diffSizeNew = J("現在のサイズ: ");
    t.diffBytes = J(" バイト");
    t.diffFirstByte = J("最初に違うバイトの位置: ");
    t.diffTooLarge = J("ファイルが大きすぎるため、行ごとには比較できません。");
    t.diffTimeMoved =
        J("開始時の一覧を作った後、内容を保存するまでの間にファイルの日時が変わりました。"
          "保存した内容は一覧の時点のものと違うことがあります。");
    t.noCopy = J("開始時の内容は保存されていません。");
    t.noCopyTooLarge = J("ファイルが 1 つあたりの上限 (");
    t.noCopyTooLargeEnd = J(" バイト) より大きかったためです。");
    t.noCopyRunLimit = J("監視 1 回あたりの上限 (");
    t.noCopyRunLimitBytes = J(" バイト、");
    t.noCopyRunLimitEnd = J(" ファイル) に達していたためです。");
    t.noCopySwitchedOff = J("開始時に「変更内容を保存」が切られていたためです。");
    t.noCopyUnreadable = J("開始時にファイルを読めなかったためです: ");
    t.noCopyNotSaved = J("開始時に保存先へ書き込めなかったためです: ");
    t.copyDamaged = J("保存した開始時の内容が壊れているため、表示できません:");
    t.currentMissing = J("ファイルは現在ありません。");
    t.currentUnreadable = J("現在のファイルを読めません:");
    return t;
}

}  // namespace

const Texts& T() {
    static const Texts texts = Build();
    return texts;
}

}  // namespace tolmi
