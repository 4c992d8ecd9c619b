#pragma once

#include <string>

namespace tolmi {

// Every fixed text the program shows or writes, as CP932, converted once at first use.
struct Texts {
    std::string title;         // トルミ
    std::string titleRunning;  // "トルミ - " (followed by the pattern)
    std::string cmdWatch;      // 監視(&W)
    std::string cmdStop;       // 中止(&P)
    std::string cmdStart;      // 開始(&S)
    std::string cmdDel;        // 削除(&D)
    std::string lblFile;       // ファイル(&F):
    std::string noFiles;       // ファイルが見つかりません
    std::string noChanges;     // 変更はありません
    std::string readingFiles;  // "ファイルを読み込んでいます: " (followed by a count)
    std::string savingRun;     // 監視の記録を保存しています...
    std::string kindDeleted;   // 削除
    std::string kindAdded;     // 追加
    std::string kindUpdated;   // 更新
    std::string deletedMark;   // "*** "
    std::string tooManyCopies;  // 本プログラムが同時に実行できるのは\n20までです。
    std::string errorTitle;          // エラー
    std::string confirmDelete;       // 削除するファイル:
    std::string confirmDeleteTitle;  // ファイル削除の確認
    std::string deleteFailed;        // ファイルを削除できませんでした:
    std::string lastStopWas;         // 前回の監視中止時刻は
    std::string wasSuffix;           // " でした。"
    std::string startWas;            // 監視開始時刻は
    std::string isSuffix;            // " です。"
    std::string reportTitle;         // 報告の義務
    std::string aboutTitle;          // バージョン情報
    std::string aboutText;           // "  トルミ  Version 1.00" LF maker's notice
    std::string mnuOption;           // オプション(&O)
    std::string mnuHelp;             // ヘルプ(&H)
    std::string mnuIcon;             // 監視中はアイコン(&I)
    std::string mnuLog;              // 中止時にログ出力(&L)
    std::string mnuClip;             // ClipBoardにコピー(&B)
    std::string mnuBkupConfig;       // config.sys の退避(&C)
    std::string mnuBkupAutoexec;     // autoexec.bat の退避(&A)
    std::string mnuBkupWinIni;       // win.ini の退避(&W)
    std::string mnuBkupSystemIni;    // system.ini の退避(&S)
    std::string mnuEditor;           // エディタの設定(&E)...
    std::string mnuContents;         // 目次(&C)
    std::string mnuVerInfo;          // バージョン情報(&A)...
    std::string changedAt;           // " の"
    std::string changedAtSuffix;     // 行以降で変更箇所を検出しました。
    std::string openEditor;          // エディタで確認しますか ?
    std::string editorFailed;        // エディタを起動できませんでした:
    std::string logWave;             // " ～ " (0x20 0x81 0x60 0x20)
    std::string logTarget;           // "対象ファイル: "
    std::string logNoChange;         // "  変更なし"
    std::string logFailed;           // ログファイルに書き込めませんでした:
    std::string editTitle;           // エディタの設定
    std::string editLabel1;  // 行番号ジャンプ機能を持つエディタを フルパスで入力して下さい。
    std::string editLabel2;  // 起動パラメタに変数 #line が指定できます。
    std::string editOk;      // &OK
    std::string editCancel;  // ｷｬﾝｾﾙ (half-width)
    std::string editHelp;    // ﾍﾙﾌﾟ(&H) (half-width)
    std::string
        cannotCompare;  // " の変更を検出しましたが、次のファイルを開けないため比較できません:"
    std::string drivesProblem;  // ドライブ表に問題があります:
    std::string skippedEntries;  // 次の項目は読めなかったため、一覧に含まれていません:
    std::string skippedMore;        // "ほか " (followed by a count and T().skippedMoreSuffix)
    std::string skippedMoreSuffix;  // " 件"
    std::string editorChooseHint;   // エディタは「エディタの設定」で選べます。
    // Accessible names and descriptions of the controls that have no caption.
    std::string imgOnOffName;        // 監視の状態
    std::string imgOnOffMonitoring;  // the state the monitoring picture shows
    std::string imgOnOffIdle;        // the state the idle picture shows
    std::string imgOnName;           // 監視中の絵
    std::string imgOnDescription;
    std::string imgOffName;  // 待機中の絵
    std::string imgOffDescription;
    std::string lstStatusName;  // ファイルの一覧
    std::string lstStatusDescription;
    std::string txtEditProgName;  // エディタのコマンドライン
    // The command line, in Japanese and English, before any window exists.
    std::string usage;          // tolmi --help
    std::string usageHelpFile;  // "ヘルプ / Help: " (followed by the help document's path)
    std::string noDisplay;      // one line when no window can be opened
    std::string cannotStop;  // ディレクトリを読めないため、監視を中止できません。...:
    std::string backupFailed;    // 次のファイルを退避できませんでした。...:
    std::string settingsFailed;  // 設定を保存できませんでした:

    // The run store: menus and questions.
    std::string mnuKeepCopies;      // 変更内容を保存(&K)
    std::string mnuCompareContent;  // 内容も比較(&T)
    std::string mnuUndoAll;         // すべて元に戻す(&R)...
    std::string mnuSuspend;         // 監視を保留して終了(&Q)
    std::string ctxShowDiff;        // 変更内容の表示(&V)...
    std::string ctxUndo;            // 元に戻す(&U)...
    std::string ctxDelete;          // 削除(&D)...
    std::string resumeAsk;          // 前回の監視が終了していません。
    std::string resumePattern;      // "対象ファイル: " (followed by the pattern)
    std::string resumeStarted;      // "監視開始時刻: " (followed by the start time)
    std::string resumeContinue;     // 監視を続けますか ?
    std::string resumeElsewhere;    // 現在のドライブの割り当てでは、...別のディレクトリにあります。
    std::string resumeWatchedDir;   // "監視したディレクトリ: " (followed by the host directory)
    std::string resumeCurrentDir;   // "現在のディレクトリ: " (followed by the host directory)
    std::string resumeNoDir;        // (見つかりません)
    std::string resumeDiscard;      // この監視は続けられません。記録を削除しますか ?
    std::string resumeKeepNote;     // [いいえ] を選ぶと、...変更内容を保存しません。
    std::string storeInUseBy;       // 監視の記録は、起動中の別のトルミが使用しています:
    std::string storeInUse;         // 起動中の別のトルミが使用しています
    std::string storeNotHere;       // このトルミでは変更内容を保存しません。
    std::string storeDamaged;  // 前回の監視の記録が壊れているため、使用できません:
    std::string storeCopiesDamaged;  // 次のファイルの開始時の内容が壊れているため、使用できません:
    std::string storeNotSaved;       // 変更内容を保存できませんでした:
    std::string storeTruncated;      // 記録が途中で切れています
    std::string storeChecksumWrong;  // 記録の内容がチェックサムと一致しません
    std::string storeMalformed;      // 記録の形式が正しくありません
    std::string storeNewerVersion;   // 新しい版のトルミが書いた記録です
    std::string storeKeptChanging;   // 読み込む間にも書き換えられていました
    std::string storeRunNotKept;  // この監視はプログラムを終了すると続けられません。
    std::string storeNotRemoved;    // 前回の監視の記録を削除できませんでした:
    std::string storeStopNotSaved;  // 監視の中止を記録できませんでした:...

    // Undo.
    std::string confirmUndo;       // 元に戻すファイル:
    std::string confirmUndoTitle;  // ファイルを元に戻す確認
    std::string undoChangedSinceStop;  // このファイルは監視の中止後にも変更されています。...:
    std::string undoStillAsk;    // それでも元に戻しますか ?
    std::string undoFailed;      // ファイルを元に戻せませんでした:
    std::string undoAllTitle;    // すべて元に戻す
    std::string undoAllAsk;      // 監視の開始時の状態に戻します。
    std::string undoAllDelete;   // "追加されたファイルの削除: " (a count follows)
    std::string undoAllRestore;  // "開始時の内容に戻すファイル: "
    std::string undoAllNoCopy;   // "開始時の内容がないため戻せないファイル: "
    std::string countSuffix;     // " 件"
    std::string undoAllSure;     // よろしいですか ?
    std::string undoAllChanged;  // 次のファイルは監視の中止後にも変更されています。...:
    std::string undoAllChangedAsk;  // これらのファイルも元に戻しますか ? ...
    std::string undoAllDone;        // すべて元に戻しました。
    std::string undoAllDoneCount;   // "元に戻したファイル: "
    std::string undoAllNotDone;     // 次のファイルは元に戻せませんでした:
    std::string undoNowGone;        // 現在、このファイルはありません
    std::string undoNowFile;        // "現在のファイル: " (its time and size follow)
    std::string undoNowBytes;       // " バイト"
    std::string undoNowOtherFile;   // " (中止時とは別のファイルです)"
    std::string undoRefusedLink;  // シンボリックリンクに置き換えられているため、元に戻しません
    std::string undoRefusedDirectory;  // ディレクトリに置き換えられているため、...
    std::string undoRefusedOther;  // 通常のファイルではないものに置き換えられているため、...
    std::string undoLeftAsIs;  // 監視の中止後に変更されたため、そのままにしました

    // Why a file operation failed, by kind.
    std::string fileMissing;      // ファイルがありません
    std::string fileNotOrdinary;  // 通常のファイルではありません
    std::string fileTooLarge;     // ファイルが大きすぎます
    std::string fileChanged;      // 読み込み中に書き換えられました
    std::string fileReadFailed;   // 読み込めません
    std::string fileWriteFailed;  // 書き込めません
    std::string fileDamaged;      // 内容が壊れています

    // The diff window.
    std::string diffTitle;       // "変更内容 - " (followed by the name)
    std::string diffOpenEditor;  // エディタで開く
    std::string diffUndo;        // 元に戻す
    std::string diffClose;       // 閉じる
    std::string diffColumnOld;   // 開始時
    std::string diffColumnNew;   // 現在
    std::string diffColumnText;  // 内容
    std::string diffIdentical;  // 内容は開始時と同じです。変わったのは日時だけです。
    std::string diffLineEndsOnly;         // 変わったのは改行コードだけです。
    std::string diffLineEndsAlso;         // 改行コードも変わりました。
    std::string diffLineEndsWere;         // "改行コード: " (followed by old → new)
    std::string diffArrow;                // " → "
    std::string diffFinalLineEndAdded;    // 最後の行に改行が付きました。
    std::string diffFinalLineEndRemoved;  // 最後の行の改行がなくなりました。
    std::string lineEndsNone;             // なし
    std::string lineEndsMixed;            // 混在
    std::string diffEndChangedLines;  // "改行コードだけが変わった行: " (followed by numbers)
    std::string diffAndMore;          // " ほか " (followed by a count of lines)
    std::string diffLineCount;        // " 行"
    std::string diffEncodingWas;  // "文字コード: " (followed by old → new)
    std::string diffEncodingOld;  // 開始時の文字コード(&S):
    std::string diffEncodingNew;  // 現在の文字コード(&C):
    std::string encodingCp932;    // シフトJIS
    std::string encodingUtf8;     // UTF-8
    std::string diffBinary;  // テキストではないため、行ごとには比較できません。
    std::string diffSizeOld;    // "開始時のサイズ: "
    std::string diffSizeNew;    // "現在のサイズ: "
    std::string diffBytes;      // " バイト"
    std::string diffFirstByte;  // "最初に違うバイトの位置: "
    std::string diffTooLarge;  // ファイルが大きすぎるため、行ごとには比較できません。
    std::string diffTimeMoved;  // 開始時の一覧の後、内容を保存するまでの間に...
    std::string noCopy;         // 開始時の内容は保存されていません。
    std::string
        noCopyTooLarge;  // "ファイルが 1 つあたりの上限 (" ... " バイト) より大きかったためです。"
    std::string noCopyTooLargeEnd;
    std::string noCopyRunLimit;  // "監視 1 回あたりの上限 (" ... " バイト、" ... " ファイル)
                                 // に達していたためです。"
    std::string noCopyRunLimitBytes;
    std::string noCopyRunLimitEnd;
    std::string noCopySwitchedOff;  // 開始時に「変更内容を保存」が切られていたためです。
    std::string noCopyUnreadable;  // "開始時にファイルを読めなかったためです: "
    std::string noCopyNotSaved;  // "開始時に保存先へ書き込めなかったためです: "
    std::string copyDamaged;  // 保存した開始時の内容が壊れているため、表示できません:
    std::string currentMissing;     // ファイルは現在ありません。
    std::string currentUnreadable;  // 現在のファイルを読めません:
};

const Texts& T();

}  // namespace tolmi
