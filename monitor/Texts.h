#pragma once

#include <string>

#include "platform/TextTranslator.h"

namespace tolmi {

// Every fixed text the program shows or writes, each written once here, as CP932, built at
// first use and again in the language the windows are switched to.
struct Texts {
  public:
    // Built through `translate`; without one every text is the Japanese one.
    explicit Texts(TextTranslator translate = nullptr) : translate_(translate) {}

  private:
    // First, so that it is set before any text below is built through it.
    TextTranslator translate_;

  public:
    // Every text is declared a Text (not std::string): the translation tools then know
    // the table it belongs to.
    using Text = std::string;

    Text title = J("トルミ");
    Text titleRunning = J("トルミ - ");  // followed by the pattern
    Text cmdWatch = J("監視(&W)");
    Text cmdStop = J("中止(&P)");
    Text cmdStart = J("開始(&S)");
    Text cmdDel = J("削除(&D)");
    Text lblFile = J("ファイル(&F):");
    Text noFiles = J("ファイルが見つかりません");
    Text noChanges = J("変更はありません");
    Text readingFiles = J("ファイルを読み込んでいます: ");  // followed by a count
    Text savingRun = J("監視の記録を保存しています...");
    Text flushingRun = J("監視の記録をディスクに書き込んでいます...");
    Text kindDeleted = J("削除");
    Text kindAdded = J("追加");
    Text kindUpdated = J("更新");
    Text deletedMark = "*** ";
    Text tooManyCopies = J("本プログラムが同時に実行できるのは\n20までです。");
    Text errorTitle = J("エラー");
    Text confirmDelete = J("削除するファイル:");
    Text confirmDeleteTitle = J("ファイル削除の確認");
    Text deleteFailed = J("ファイルを削除できませんでした:");
    Text lastStopWas = J("前回の監視中止時刻は");
    Text wasSuffix = J(" でした。");
    Text startWas = J("監視開始時刻は");
    Text isSuffix = J(" です。");
    Text reportTitle = J("報告の義務");
    Text aboutTitle = J("バージョン情報");
    Text aboutText = J("  トルミ  Version 1.00\nトルミ開発チーム 作");
    Text mnuOption = J("オプション(&O)");
    Text mnuHelp = J("ヘルプ(&H)");
    Text mnuIcon = J("監視中はアイコン(&I)");
    Text mnuLog = J("中止時にログ出力(&L)");
    Text mnuClip = J("ClipBoardにコピー(&B)");
    Text mnuBkupConfig = J("config.sys の退避(&C)");
    Text mnuBkupAutoexec = J("autoexec.bat の退避(&A)");
    Text mnuBkupWinIni = J("win.ini の退避(&W)");
    Text mnuBkupSystemIni = J("system.ini の退避(&S)");
    Text mnuEditor = J("エディタの設定(&E)...");
    Text mnuContents = J("目次(&C)");
    Text mnuVerInfo = J("バージョン情報(&A)...");
    // The choice of language, in both languages, so that either reader finds it.
    Text mnuLanguage = J("表示言語 / Language(&J)");
    Text languageJapanese = J("日本語");
    Text languageEnglish = J("English");
    Text changedAt = J(" の");
    Text changedAtSuffix = J("行以降で変更箇所を検出しました。");
    Text openEditor = J("エディタで確認しますか ?");
    Text editorFailed = J("エディタを起動できませんでした:");
    Text logWave = " \x81\x60 ";  // the wave dash exactly as 0x81 0x60
    Text logTarget = J("対象ファイル: ");
    Text logNoChange = J("  変更なし");
    Text logFailed = J("ログファイルに書き込めませんでした:");
    Text editTitle = J("エディタの設定");
    Text editLabel1 = J("行番号ジャンプ機能を持つエディタを フルパスで入力して下さい。");
    Text editLabel2 = J("起動パラメタに変数 #line が指定できます。");
    Text editOk = "&OK";
    Text editCancel = J("ｷｬﾝｾﾙ");   // half-width
    Text editHelp = J("ﾍﾙﾌﾟ(&H)");  // half-width
    Text cannotCompare =
        J(" の変更を検出しましたが、次のファイルを開けないため比較できません:");
    Text drivesProblem = J("ドライブ表に問題があります:");
    Text skippedEntries = J("次の項目は読めなかったため、一覧に含まれていません:");
    Text skippedMore = J("ほか ");  // followed by a count and skippedMoreSuffix
    Text skippedMoreSuffix = J(" 件");
    Text editorChooseHint = J("エディタは「エディタの設定」で選べます。");
    // Accessible names and descriptions of the controls that have no caption.
    Text imgOnOffName = J("監視の状態");
    // The state the monitoring picture shows.
    Text imgOnOffMonitoring = J("監視中です。クリックすると監視開始時刻を表示します。");
    // The state the idle picture shows.
    Text imgOnOffIdle =
        J("監視していません。クリックすると前回の監視中止時刻を表示します。");
    Text lstStatusName = J("ファイルの一覧");
    Text lstStatusDescription =
        J("監視中は開始時にパターンに合ったファイル、中止後は削除・追加・更新されたファイル");
    Text txtEditProgName = J("エディタのコマンドライン");
    // The command line, in Japanese and English, before any window exists.
    // tolmi --help
    Text usage =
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
    Text usageHelpFile = J("ヘルプ / Help: ");  // followed by the help document's path
    // One line when no window can be opened.
    Text noDisplay =
        J("tolmi: ウィンドウを開けません。グラフィカルなセッションの中で起動してください"
          " / cannot open a window: start it in a graphical session"
          " (画面のないスクリプトでは / scripts without a display: "
          "QT_QPA_PLATFORM=offscreen)");
    Text cannotStop =
        J("ディレクトリを読めないため、監視を中止できません。"
          "ファイルが削除されたかどうかは分かりません:");
    Text backupFailed =
        J("次のファイルを退避できませんでした。前回の退避ファイルはそのまま残し、"
          "監視中止時にはこのファイルを比較しません:");
    Text settingsFailed = J("設定を保存できませんでした:");

    // Running an installer inside a run.
    Text mnuRunInstaller = J("インストーラを実行して監視(&N)...");
    Text installerTitle = J("インストーラを実行して監視");
    Text installerFile = J("実行するファイル(&F):");
    Text installerBrowse = J("参照(&B)...");
    Text installerArguments = J("引数(&A):");
    Text installerNote =
        J(".exe と .msi は Wine で実行します (.msi は msiexec /i で)。"
          "ほかのファイルはそのまま実行します。");
    Text installerFilter = J("インストーラ (*.exe *.msi)");
    Text installerFilterAll = J("すべてのファイル (*)");
    Text installerCannotRun = J("インストーラを実行できません:");
    Text installerWaiting = J("インストーラの終了を待っています...");
    Text cmdStopWaiting = J("待つのをやめる(&X)");
    Text installerExited = J("インストーラの終了コード: ");         // followed by the status
    Text installerSignalled = J("インストーラを終了させたシグナル: ");  // followed by its number
    Text installerEndUnknown = J("インストーラは終了しました (終了コードは分かりません)");
    Text installerGaveUp = J("インストーラの終了を待つのをやめました");
    Text installerNotSettled =
        J("wineserver の終了を確かめられないまま中止しました。"
          "レジストリの変更が含まれていないことがあります");

    // The run store: menus and questions.
    Text mnuKeepCopies = J("変更内容を保存(&K)");
    Text mnuCompareContent = J("内容も比較(&T)");
    Text mnuUndoAll = J("すべて元に戻す(&R)...");
    Text mnuSuspend = J("監視を保留して終了(&Q)");
    Text ctxShowDiff = J("変更内容の表示(&V)...");
    Text ctxUndo = J("元に戻す(&U)...");
    Text ctxDelete = J("削除(&D)...");
    Text ctxShowContent = J("内容の表示(&O)...");
    Text resumeAsk = J("前回の監視が終了していません。");
    Text resumePattern = J("対象ファイル: ");  // followed by the pattern
    Text resumeStarted = J("監視開始時刻: ");  // followed by the start time
    Text resumeContinue = J("監視を続けますか ?");
    // Around the pattern and the start time of a run the command line opened.
    Text adoptAsk = J("コマンドラインで開始された監視（");
    Text adoptBetween = J("、");
    Text adoptEnd = J("）を引き継ぎますか ?");
    Text resumeElsewhere =
        J("現在のドライブの割り当てでは、対象ファイルは別のディレクトリにあります。");
    Text resumeWatchedDir = J("監視したディレクトリ: ");  // followed by the host directory
    Text resumeCurrentDir = J("現在のディレクトリ: ");    // followed by the host directory
    Text resumeNoDir = J("(見つかりません)");
    Text resumeDiscard = J("この監視は続けられません。記録を削除しますか ?");
    Text resumeKeepNote =
        J("[いいえ] を選ぶと、記録は元の割り当てのために残り、"
          "このトルミでは変更内容を保存しません。");
    Text storeInUseBy = J("監視の記録は、起動中の別のトルミが使用しています:");
    Text storeInUse = J("起動中の別のトルミが使用しています");
    Text storeNotHere = J("このトルミでは変更内容を保存しません。");
    Text storeDamaged = J("前回の監視の記録が壊れているため、使用できません:");
    Text storeCopiesDamaged =
        J("次のファイルの開始時の内容が壊れているため、使用できません:");
    Text storeNotSaved = J("変更内容を保存できませんでした:");
    Text storeTruncated = J("記録が途中で切れています");
    Text storeChecksumWrong = J("記録の内容がチェックサムと一致しません");
    Text storeMalformed = J("記録の形式が正しくありません");
    Text storeNewerVersion = J("新しい版のトルミが書いた記録です");
    Text storeKeptChanging = J("読み込む間にも書き換えられていました");
    Text storeRunNotKept = J("この監視は、プログラムを終了すると続けられません。");
    Text storeNotRemoved = J("前回の監視の記録を削除できませんでした:");
    Text storeStopNotSaved =
        J("監視の中止を記録できませんでした。次に起動したときに、"
          "この監視を続けるかどうかを尋ねます:");
    Text historyNotSaved = J("この監視を監視の履歴に保存できませんでした:");

    // Undo.
    Text confirmUndo = J("元に戻すファイル:");
    Text confirmUndoTitle = J("ファイルを元に戻す確認");
    Text undoChangedSinceStop =
        J("このファイルは監視の中止後にも変更されています。"
          "元に戻すと、中止後の変更は失われます:");
    Text undoStillAsk = J("それでも元に戻しますか ?");
    Text undoFailed = J("ファイルを元に戻せませんでした:");
    Text undoAllTitle = J("すべて元に戻す");
    Text undoAllAsk = J("監視の開始時の状態に戻します。");
    Text undoAllDelete = J("追加されたファイルの削除: ");  // followed by a count
    Text undoAllRestore = J("開始時の内容に戻すファイル: ");
    Text undoAllNoCopy = J("開始時の内容がないため戻せないファイル: ");
    Text countSuffix = J(" 件");
    Text undoAllSure = J("よろしいですか ?");
    Text undoAllChanged =
        J("次のファイルは監視の中止後にも変更されています。"
          "元に戻すと、中止後の変更は失われます:");
    Text undoAllChangedAsk =
        J("これらのファイルも元に戻しますか ?\n"
          "(いいえ: これらのファイルはそのままにして、ほかを元に戻します)");
    Text undoAllDone = J("すべて元に戻しました。");
    Text undoAllDoneCount = J("元に戻したファイル: ");
    Text undoAllNotDone = J("次のファイルは元に戻せませんでした:");
    Text undoLeftAsIs = J("監視の中止後に変更されたため、そのままにしました");
    Text undoNowGone = J("現在、このファイルはありません");
    Text undoNowFile = J("現在のファイル: ");  // its time and size follow
    Text undoNowBytes = J(" バイト");
    Text undoNowOtherFile = J(" (中止時とは別のファイルです)");
    Text undoRefusedLink = J("シンボリックリンクに置き換えられているため、元に戻しません");
    Text undoRefusedDirectory = J("ディレクトリに置き換えられているため、元に戻しません");
    Text undoRefusedOther =
        J("通常のファイルではないものに置き換えられているため、元に戻しません");

    // Why a file operation failed, by kind.
    Text fileMissing = J("ファイルがありません");
    Text fileNotOrdinary = J("通常のファイルではありません");
    Text fileTooLarge = J("ファイルが大きすぎます");
    Text fileChanged = J("読み込み中に書き換えられました");
    Text fileReadFailed = J("読み込めません");
    Text fileWriteFailed = J("書き込めません");
    Text fileDamaged = J("内容が壊れています");

    // The diff window.
    Text diffTitle = J("変更内容 - ");  // followed by the name
    Text diffOpenEditor = J("エディタで開く(&E)");
    Text diffUndo = J("元に戻す(&U)");
    Text diffClose = J("閉じる(&C)");
    Text diffListName = J("行ごとの変更");
    // The diff window's status line: the change the current line is in, of how many; %1
    // and %2 are the numbers.
    Text diffChangePosition = J("変更 %1 / %2");
    Text diffChangeCount = J("変更 %1 か所");  // the current line is in none
    Text diffColumnOld = J("開始時");
    Text diffColumnNew = J("現在");
    Text diffColumnText = J("内容");
    Text diffIdentical = J("内容は開始時と同じです。変わったのは日時だけです。");
    Text diffLineEndsOnly = J("変わったのは改行コードだけです。");
    Text diffLineEndsAlso = J("改行コードも変わりました。");
    Text diffLineEndsWere = J("改行コード: ");  // followed by old → new
    Text diffArrow = J(" → ");
    Text diffFinalLineEndAdded = J("最後の行に改行が付きました。");
    Text diffFinalLineEndRemoved = J("最後の行の改行がなくなりました。");
    Text lineEndsNone = J("なし");
    Text lineEndsMixed = J("混在");
    Text diffEndChangedLines = J("改行コードだけが変わった行: ");  // followed by numbers
    Text diffAndMore = J(" ほか ");  // followed by a count of lines
    Text diffLineCount = J(" 行");
    Text diffEncodingWas = J("文字コード: ");  // followed by old → new
    Text diffEncodingOld = J("開始時の文字コード(&S):");
    Text diffEncodingNew = J("現在の文字コード(&N):");
    Text encodingCp932 = J("シフトJIS");
    Text encodingUtf8 = J("UTF-8");
    Text diffBinary = J("テキストではないため、行ごとには比較できません。");
    Text diffSizeOld = J("開始時のサイズ: ");
    Text diffSizeNew = J("現在のサイズ: ");
    Text diffBytes = J(" バイト");
    Text diffFirstByte = J("最初に違うバイトの位置: ");
    Text diffTooLarge = J("ファイルが大きすぎるため、行ごとには比較できません。");
    Text diffTimeMoved =
        J("開始時の一覧を作った後、内容を保存するまでの間にファイルの日時が変わりました。"
          "保存した内容は一覧の時点のものと違うことがあります。");
    Text noCopy = J("開始時の内容は保存されていません。");
    Text noCopyTooLarge = J("ファイルが 1 つあたりの上限 (");
    Text noCopyTooLargeEnd = J(" バイト) より大きかったためです。");
    Text overCopyLimit = J(" 個のファイルはコピーの上限を超えています");  // after the count
    Text noCopyRunLimit = J("監視 1 回あたりの上限 (");
    Text noCopyRunLimitBytes = J(" バイト、");
    Text noCopyRunLimitEnd = J(" ファイル) に達していたためです。");
    Text noCopySwitchedOff = J("開始時に「変更内容を保存」が切られていたためです。");
    Text noCopyUnreadable = J("開始時にファイルを読めなかったためです: ");
    Text noCopyNotSaved = J("開始時に保存先へ書き込めなかったためです: ");
    Text noCopyLinkOut = J("監視するツリーの外にあるファイルへのリンクで、その内容は読まないためです。");
    Text copyDamaged = J("保存した開始時の内容が壊れているため、表示できません:");
    Text currentMissing = J("ファイルは現在ありません。");
    Text currentUnreadable = J("現在のファイルを読めません:");
    // The content of a file the run found added, in the diff window.
    Text contentTitle = J("内容 - ");  // followed by the name
    Text contentAdded = J("開始時にはなかったファイルです。すべての行を追加された行として表示します。");
    Text contentEmpty = J("空のファイルです。");
    Text contentBinary = J("テキストではないため、内容は表示できません。");
    Text contentTooLarge = J("ファイルが大きすぎるため、内容は表示できません。");
    Text contentLink =
        J("シンボリックリンクのため、表示しません。リンクの先のファイルは開きません。");
    Text contentChangedSinceStop = J("このファイルは中止の後に変更されています。現在の内容を表示します。");
    Text noticeSeparator = J("  |  ");
    Text lookedIn = J("探した場所 (このコンピュータ): ");  // followed by the host directory
    Text lookedInNowhere = J("探した場所はありません: ");      // followed by why
    Text firstUseLink = J("初めて使うとき");
    Text rowMenuName = J("行の操作");

    // A Wine registry file that changed only where Wine rewrites it on every start.
    Text wineStampsTag = J("Wine が起動するたびに変わる");
    // The diff window's note: followed by the count and linesSuffix.
    Text diffHiddenStamps =
        J("Wine が起動するたびに書き換える行 (キーの日時と #time=) を表示していません: ");
    Text linesSuffix = J(" 行");

    // What the excludes of a tree run took out.
    Text mnuExcluded = J("除外したファイルを表示(&V)...");
    Text excludedTitle = J("除外したファイル");
    Text excludedFile = J("ファイル");
    Text excludedRule = J("除外した規則");
    Text excludedCount = J("除外したファイル: ");  // followed by the count
    Text excludedDirs = J("、読まなかったディレクトリ: ");  // followed by the count


    // The Wine prefix's registry, watched beside the pattern's files.
    Text mnuWatchRegistry = J("レジストリも監視(&Y)");
    Text mnuRegistry = J("レジストリの変更(&G)...");
    Text registryChangedKeys = J("レジストリの変更: ");  // followed by the count
    Text registryKeysSuffix = J(" キー");
    Text registryNotCompared = J("、キーごとに比較できなかったファイル: ");  // and the count
    Text registryTitle = J("レジストリの変更");
    Text registryStampsOnly = J("時刻の記録だけが変わりました");
    Text registryNoChanges = J("レジストリに変更はありません");
    Text registryFile = J("ファイル(&F):");
    Text registryPlainDiff = J("行の差分で表示(&L)");
    Text registryExport = J("書き出す(&E)...");
    Text registryExportTitle = J("レジストリの変更を書き出す");
    Text registryExportFilter = J("登録ファイル (*.reg)");
    Text registryExportFailed = J("書き出せませんでした:");
    Text registryExportLeftOut = J(".reg ファイルに書けない変更 (キーの種類やリンク、読めない値) を除きました: ");  // followed by the count
    Text registryColumnKind = J("種類");
    Text registryColumnKey = J("キー");
    Text registryColumnValue = J("値の名前");
    Text registryColumnType = J("型");
    Text registryColumnBefore = J("変更前");
    Text registryColumnAfter = J("変更後");
    Text registryDefaultValue = J("(既定)");
    Text registryKeyAdded = J("キーの追加");
    Text registryKeyRemoved = J("キーの削除");
    Text registryValueAdded = J("値の追加");
    Text registryValueRemoved = J("値の削除");
    Text registryValueChanged = J("値の変更");
    Text registryPlainOnly = J("キーごとには比較できないため、行の差分で表示します: ");  // and where, why
    Text registryInCopy = J("開始時のファイルは");
    Text registryInFile = J("今のファイルは");
    Text registryNotWine = J("先頭が WINE REGISTRY Version 2 ではありません");
    Text registryCutShort = J("途中で切れています");
    Text registryBrokenKey = J("キーの行が ] で閉じていません");
    Text registryBrokenValue = J("値の行を読めません");
    Text registryBrokenEscape = J("\\x の後に 16 進の数字がありません");
    Text registryTooLarge = J("レジストリファイルとしては大きすぎます");
    Text registryAtLine = J(" (");  // followed by the line number
    Text registryAtLineEnd = J(" 行目)");
    // A restore of a registry file while Wine holds the registry.
    Text registryServerRunning = J("このプレフィックスの wineserver が動いています。動いている間にレジストリファイルを元に戻しても、wineserver が終わるときにレジストリを書き戻し、元に戻した内容は失われます。");
    Text registryServerPrefix = J("プレフィックス: ");  // followed by the directory
    Text registryServerWait = J("終わるのを待つ(&W)");
    Text registryServerEnd = J("終了させる(&K)");
    Text registryServerCancel = J("キャンセル");
    Text registryServerStill = J("wineserver が終わらないため、元に戻しませんでした。");
    Text registryServerTitle = J("レジストリファイルを元に戻す");
    // A calibration: the field watched while nothing but a no-op runs, its changes offered
    // as excludes.
    Text mnuCalibrate = J("較正(&M)...");
    Text calibrateTitle = J("較正");
    Text calibrateIdlePrompt =
        J("ドライブが Wine の環境のものではないため、何もしないで待ちます。待つ秒数:");
    Text calibrateWaitingWine =
        J("Wine を起動して何もせずに終了させ、wineserver の終了を待っています...");
    Text calibrateWaitingIdle = J("何もしないで待っています...");
    Text calibrateStopWaiting = J("較正をやめる(&S)");
    Text calibrateExplain =
        J("何もしていない間に変わったファイルです。チェックした項目を除外リスト (exclude.txt) "
          "の次の見出しの下に加えます: ");  // followed by the scope
    Text calibrateExclude = J("除外する項目");
    Text calibrateRows = J("行数");
    Text calibrateSave = J("除外リストに加える(&A)");
    Text calibrateNoChanges =
        J("較正の間に変わったファイルはありませんでした。除外を加える必要はありません。");
    Text calibrateGivenUp = J("較正をやめました。除外は加えていません。");
    Text calibrateStopRefused = J("較正を終えられませんでした。除外は加えていません。");
    Text calibrateProgramFailed = J("較正のための Wine を起動できませんでした:");
    Text calibrateReportFailed = J("較正の報告を保存できませんでした: ");
    Text calibrateSaveFailed = J("除外リストを保存できませんでした:");

  private:
    // The source holds the texts as UTF-8 for readability; the program works with CP932.
    // The translation tools read every J("...") of this table as a text to translate.
    std::string J(const char* utf8) const;
};

// The texts in the language the windows speak.
const Texts& T();
// The Japanese texts, whatever the windows speak: the log and the clipboard text are
// Japanese only.
const Texts& JapaneseTexts();
// Builds the shown texts again through `translate` (nullptr: Japanese). Only the thread of
// the windows calls it, while no other thread reads the texts.
void TranslateTexts(TextTranslator translate);
// The name the translations give this table's texts.
inline constexpr const char* kTextsTable = "tolmi::Texts";

}  // namespace tolmi
