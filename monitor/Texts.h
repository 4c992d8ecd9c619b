#pragma once

#include <string>

namespace tolmi {

// Every fixed text the program shows or writes, each written once here, as CP932, converted
// once at first use.
struct Texts {
    std::string title = J("トルミ");
    std::string titleRunning = J("トルミ - ");  // followed by the pattern
    std::string cmdWatch = J("監視(&W)");
    std::string cmdStop = J("中止(&P)");
    std::string cmdStart = J("開始(&S)");
    std::string cmdDel = J("削除(&D)");
    std::string lblFile = J("ファイル(&F):");
    std::string noFiles = J("ファイルが見つかりません");
    std::string noChanges = J("変更はありません");
    std::string readingFiles = J("ファイルを読み込んでいます: ");  // followed by a count
    std::string savingRun = J("監視の記録を保存しています...");
    std::string kindDeleted = J("削除");
    std::string kindAdded = J("追加");
    std::string kindUpdated = J("更新");
    std::string deletedMark = "*** ";
    std::string tooManyCopies = J("本プログラムが同時に実行できるのは\n20までです。");
    std::string errorTitle = J("エラー");
    std::string confirmDelete = J("削除するファイル:");
    std::string confirmDeleteTitle = J("ファイル削除の確認");
    std::string deleteFailed = J("ファイルを削除できませんでした:");
    std::string lastStopWas = J("前回の監視中止時刻は");
    std::string wasSuffix = J(" でした。");
    std::string startWas = J("監視開始時刻は");
    std::string isSuffix = J(" です。");
    std::string reportTitle = J("報告の義務");
    std::string aboutTitle = J("バージョン情報");
    std::string aboutText = J("  トルミ  Version 1.00\nトルミ開発チーム 作");
    std::string mnuOption = J("オプション(&O)");
    std::string mnuHelp = J("ヘルプ(&H)");
    std::string mnuIcon = J("監視中はアイコン(&I)");
    std::string mnuLog = J("中止時にログ出力(&L)");
    std::string mnuClip = J("ClipBoardにコピー(&B)");
    std::string mnuBkupConfig = J("config.sys の退避(&C)");
    std::string mnuBkupAutoexec = J("autoexec.bat の退避(&A)");
    std::string mnuBkupWinIni = J("win.ini の退避(&W)");
    std::string mnuBkupSystemIni = J("system.ini の退避(&S)");
    std::string mnuEditor = J("エディタの設定(&E)...");
    std::string mnuContents = J("目次(&C)");
    std::string mnuVerInfo = J("バージョン情報(&A)...");
    std::string changedAt = J(" の");
    std::string changedAtSuffix = J("行以降で変更箇所を検出しました。");
    std::string openEditor = J("エディタで確認しますか ?");
    std::string editorFailed = J("エディタを起動できませんでした:");
    std::string logWave = " \x81\x60 ";  // the wave dash exactly as 0x81 0x60
    std::string logTarget = J("対象ファイル: ");
    std::string logNoChange = J("  変更なし");
    std::string logFailed = J("ログファイルに書き込めませんでした:");
    std::string editTitle = J("エディタの設定");
    std::string editLabel1 = J("行番号ジャンプ機能を持つエディタを フルパスで入力して下さい。");
    std::string editLabel2 = J("起動パラメタに変数 #line が指定できます。");
    std::string editOk = "&OK";
    std::string editCancel = J("ｷｬﾝｾﾙ");   // half-width
    std::string editHelp = J("ﾍﾙﾌﾟ(&H)");  // half-width
    std::string cannotCompare =
        J(" の変更を検出しましたが、次のファイルを開けないため比較できません:");
    std::string drivesProblem = J("ドライブ表に問題があります:");
    std::string skippedEntries = J("次の項目は読めなかったため、一覧に含まれていません:");
    std::string skippedMore = J("ほか ");  // followed by a count and skippedMoreSuffix
    std::string skippedMoreSuffix = J(" 件");
    std::string editorChooseHint = J("エディタは「エディタの設定」で選べます。");
    // Accessible names and descriptions of the controls that have no caption.
    std::string imgOnOffName = J("監視の状態");
    // The state the monitoring picture shows.
    std::string imgOnOffMonitoring = J("監視中です。クリックすると監視開始時刻を表示します。");
    // The state the idle picture shows.
    std::string imgOnOffIdle =
        J("監視していません。クリックすると前回の監視中止時刻を表示します。");
    std::string lstStatusName = J("ファイルの一覧");
    std::string lstStatusDescription =
        J("監視中は開始時にパターンに合ったファイル、中止後は削除・追加・更新されたファイル");
    std::string txtEditProgName = J("エディタのコマンドライン");
    // The command line, in Japanese and English, before any window exists.
    // tolmi --help
    std::string usage =
        J("使い方: tolmi [/f パターン]\n"
          "  /f パターン  ウィンドウが開くとすぐ、パターンに合うファイルの監視を始めます\n"
          "               (例: tolmi /f 'c:\\windows\\*.ini'  tolmi /f '~/文書/*.txt')\n"
          "  パターン     一つのディレクトリとワイルドカード、または ; で区切った複数の項目:\n"
          "               dir\\**\\名前 は下のディレクトリすべて、!名前 は除外、!dir\\ は読まない\n"
          "               (例: 'c:\\windows\\*.ini;system\\**\\*.drv'  '/etc/**/*;!*.bak')\n"
          "  --help       この説明を表示して終了します\n"
          "  --version    版を表示して終了します\n"
          "\n"
          "Usage: tolmi [/f PATTERN]\n"
          "  /f PATTERN   watch the files that match PATTERN from the moment the window opens\n"
          "               (e.g. tolmi /f 'c:\\windows\\*.ini'  tolmi /f '~/Documents/*.txt')\n"
          "  PATTERN      one directory and a wildcard, or several items separated by ;:\n"
          "               dir\\**\\name in every directory below, !name excluded, !dir\\ never read\n"
          "               (e.g. 'c:\\windows\\*.ini;system\\**\\*.drv'  '/etc/**/*;!*.bak')\n"
          "  --help       print this usage and exit\n"
          "  --version    print the version and exit\n"
          "\n"
          "詳しくは man tolmi / See man tolmi.\n");
    std::string usageHelpFile = J("ヘルプ / Help: ");  // followed by the help document's path
    // One line when no window can be opened.
    std::string noDisplay =
        J("tolmi: ウィンドウを開けません。グラフィカルなセッションの中で起動してください"
          " / cannot open a window: start it in a graphical session"
          " (画面のないスクリプトでは / scripts without a display: "
          "QT_QPA_PLATFORM=offscreen)");
    std::string cannotStop =
        J("ディレクトリを読めないため、監視を中止できません。"
          "ファイルが削除されたかどうかは分かりません:");
    std::string backupFailed =
        J("次のファイルを退避できませんでした。前回の退避ファイルはそのまま残し、"
          "監視中止時にはこのファイルを比較しません:");
    std::string settingsFailed = J("設定を保存できませんでした:");

    // The run store: menus and questions.
    std::string mnuKeepCopies = J("変更内容を保存(&K)");
    std::string mnuCompareContent = J("内容も比較(&T)");
    std::string mnuUndoAll = J("すべて元に戻す(&R)...");
    std::string mnuSuspend = J("監視を保留して終了(&Q)");
    std::string ctxShowDiff = J("変更内容の表示(&V)...");
    std::string ctxUndo = J("元に戻す(&U)...");
    std::string ctxDelete = J("削除(&D)...");
    std::string resumeAsk = J("前回の監視が終了していません。");
    std::string resumePattern = J("対象ファイル: ");  // followed by the pattern
    std::string resumeStarted = J("監視開始時刻: ");  // followed by the start time
    std::string resumeContinue = J("監視を続けますか ?");
    std::string resumeElsewhere =
        J("現在のドライブの割り当てでは、対象ファイルは別のディレクトリにあります。");
    std::string resumeWatchedDir = J("監視したディレクトリ: ");  // followed by the host directory
    std::string resumeCurrentDir = J("現在のディレクトリ: ");    // followed by the host directory
    std::string resumeNoDir = J("(見つかりません)");
    std::string resumeDiscard = J("この監視は続けられません。記録を削除しますか ?");
    std::string resumeKeepNote =
        J("[いいえ] を選ぶと、記録は元の割り当てのために残り、"
          "このトルミでは変更内容を保存しません。");
    std::string storeInUseBy = J("監視の記録は、起動中の別のトルミが使用しています:");
    std::string storeInUse = J("起動中の別のトルミが使用しています");
    std::string storeNotHere = J("このトルミでは変更内容を保存しません。");
    std::string storeDamaged = J("前回の監視の記録が壊れているため、使用できません:");
    std::string storeCopiesDamaged =
        J("次のファイルの開始時の内容が壊れているため、使用できません:");
    std::string storeNotSaved = J("変更内容を保存できませんでした:");
    std::string storeTruncated = J("記録が途中で切れています");
    std::string storeChecksumWrong = J("記録の内容がチェックサムと一致しません");
    std::string storeMalformed = J("記録の形式が正しくありません");
    std::string storeNewerVersion = J("新しい版のトルミが書いた記録です");
    std::string storeKeptChanging = J("読み込む間にも書き換えられていました");
    std::string storeRunNotKept = J("この監視は、プログラムを終了すると続けられません。");
    std::string storeNotRemoved = J("前回の監視の記録を削除できませんでした:");
    std::string storeStopNotSaved =
        J("監視の中止を記録できませんでした。次に起動したときに、"
          "この監視を続けるかどうかを尋ねます:");

    // Undo.
    std::string confirmUndo = J("元に戻すファイル:");
    std::string confirmUndoTitle = J("ファイルを元に戻す確認");
    std::string undoChangedSinceStop =
        J("このファイルは監視の中止後にも変更されています。"
          "元に戻すと、中止後の変更は失われます:");
    std::string undoStillAsk = J("それでも元に戻しますか ?");
    std::string undoFailed = J("ファイルを元に戻せませんでした:");
    std::string undoAllTitle = J("すべて元に戻す");
    std::string undoAllAsk = J("監視の開始時の状態に戻します。");
    std::string undoAllDelete = J("追加されたファイルの削除: ");  // followed by a count
    std::string undoAllRestore = J("開始時の内容に戻すファイル: ");
    std::string undoAllNoCopy = J("開始時の内容がないため戻せないファイル: ");
    std::string countSuffix = J(" 件");
    std::string undoAllSure = J("よろしいですか ?");
    std::string undoAllChanged =
        J("次のファイルは監視の中止後にも変更されています。"
          "元に戻すと、中止後の変更は失われます:");
    std::string undoAllChangedAsk =
        J("これらのファイルも元に戻しますか ?\n"
          "(いいえ: これらのファイルはそのままにして、ほかを元に戻します)");
    std::string undoAllDone = J("すべて元に戻しました。");
    std::string undoAllDoneCount = J("元に戻したファイル: ");
    std::string undoAllNotDone = J("次のファイルは元に戻せませんでした:");
    std::string undoLeftAsIs = J("監視の中止後に変更されたため、そのままにしました");
    std::string undoNowGone = J("現在、このファイルはありません");
    std::string undoNowFile = J("現在のファイル: ");  // its time and size follow
    std::string undoNowBytes = J(" バイト");
    std::string undoNowOtherFile = J(" (中止時とは別のファイルです)");
    std::string undoRefusedLink = J("シンボリックリンクに置き換えられているため、元に戻しません");
    std::string undoRefusedDirectory = J("ディレクトリに置き換えられているため、元に戻しません");
    std::string undoRefusedOther =
        J("通常のファイルではないものに置き換えられているため、元に戻しません");

    // Why a file operation failed, by kind.
    std::string fileMissing = J("ファイルがありません");
    std::string fileNotOrdinary = J("通常のファイルではありません");
    std::string fileTooLarge = J("ファイルが大きすぎます");
    std::string fileChanged = J("読み込み中に書き換えられました");
    std::string fileReadFailed = J("読み込めません");
    std::string fileWriteFailed = J("書き込めません");
    std::string fileDamaged = J("内容が壊れています");

    // The diff window.
    std::string diffTitle = J("変更内容 - ");  // followed by the name
    std::string diffOpenEditor = J("エディタで開く");
    std::string diffUndo = J("元に戻す");
    std::string diffClose = J("閉じる");
    std::string diffColumnOld = J("開始時");
    std::string diffColumnNew = J("現在");
    std::string diffColumnText = J("内容");
    std::string diffIdentical = J("内容は開始時と同じです。変わったのは日時だけです。");
    std::string diffLineEndsOnly = J("変わったのは改行コードだけです。");
    std::string diffLineEndsAlso = J("改行コードも変わりました。");
    std::string diffLineEndsWere = J("改行コード: ");  // followed by old → new
    std::string diffArrow = J(" → ");
    std::string diffFinalLineEndAdded = J("最後の行に改行が付きました。");
    std::string diffFinalLineEndRemoved = J("最後の行の改行がなくなりました。");
    std::string lineEndsNone = J("なし");
    std::string lineEndsMixed = J("混在");
    std::string diffEndChangedLines = J("改行コードだけが変わった行: ");  // followed by numbers
    std::string diffAndMore = J(" ほか ");  // followed by a count of lines
    std::string diffLineCount = J(" 行");
    std::string diffEncodingWas = J("文字コード: ");  // followed by old → new
    std::string diffEncodingOld = J("開始時の文字コード(&S):");
    std::string diffEncodingNew = J("現在の文字コード(&C):");
    std::string encodingCp932 = J("シフトJIS");
    std::string encodingUtf8 = J("UTF-8");
    std::string diffBinary = J("テキストではないため、行ごとには比較できません。");
    std::string diffSizeOld = J("開始時のサイズ: ");
    std::string diffSizeNew = J("現在のサイズ: ");
    std::string diffBytes = J(" バイト");
    std::string diffFirstByte = J("最初に違うバイトの位置: ");
    std::string diffTooLarge = J("ファイルが大きすぎるため、行ごとには比較できません。");
    std::string diffTimeMoved =
        J("開始時の一覧を作った後、内容を保存するまでの間にファイルの日時が変わりました。"
          "保存した内容は一覧の時点のものと違うことがあります。");
    std::string noCopy = J("開始時の内容は保存されていません。");
    std::string noCopyTooLarge = J("ファイルが 1 つあたりの上限 (");
    std::string noCopyTooLargeEnd = J(" バイト) より大きかったためです。");
    std::string noCopyRunLimit = J("監視 1 回あたりの上限 (");
    std::string noCopyRunLimitBytes = J(" バイト、");
    std::string noCopyRunLimitEnd = J(" ファイル) に達していたためです。");
    std::string noCopySwitchedOff = J("開始時に「変更内容を保存」が切られていたためです。");
    std::string noCopyUnreadable = J("開始時にファイルを読めなかったためです: ");
    std::string noCopyNotSaved = J("開始時に保存先へ書き込めなかったためです: ");
    std::string copyDamaged = J("保存した開始時の内容が壊れているため、表示できません:");
    std::string currentMissing = J("ファイルは現在ありません。");
    std::string currentUnreadable = J("現在のファイルを読めません:");
    std::string noticeSeparator = J("  |  ");
    std::string lookedIn = J("探した場所 (このコンピュータ): ");  // followed by the host directory
    std::string lookedInNowhere = J("探した場所はありません: ");      // followed by why
    std::string firstUseLink = J("初めて使うとき");
    std::string rowMenuName = J("行の操作");

    // A Wine registry file that changed only where Wine rewrites it on every start.
    std::string wineStampsTag = J("Wine が起動するたびに変わる");
    // The diff window's note: followed by the count and linesSuffix.
    std::string diffHiddenStamps =
        J("Wine が起動するたびに書き換える行 (キーの日時と #time=) を表示していません: ");
    std::string linesSuffix = J(" 行");

    // What the excludes of a tree run took out.
    std::string mnuExcluded = J("除外したファイルを表示(&V)...");
    std::string excludedTitle = J("除外したファイル");
    std::string excludedFile = J("ファイル");
    std::string excludedRule = J("除外した規則");
    std::string excludedCount = J("除外したファイル: ");  // followed by the count
    std::string excludedDirs = J("、読まなかったディレクトリ: ");  // followed by the count

  private:
    // The source holds the texts as UTF-8 for readability; the program works with CP932.
    static std::string J(const char* utf8);
};

const Texts& T();

}  // namespace tolmi
