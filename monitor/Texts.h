#pragma once

#include <string>

namespace tolmi {

// Every fixed text the program shows or writes, as CP932, converted once at first use.
struct Texts {
    std::string title;             // トルミ
    std::string titleRunning;      // "トルミ - " (followed by the pattern)
    std::string cmdWatch;          // 監視(&W)
    std::string cmdStop;           // 中止(&P)
    std::string cmdStart;          // 開始(&S)
    std::string cmdDel;            // 削除(&D)
    std::string lblFile;           // ファイル(&F):
    std::string noFiles;           // ファイルが見つかりません
    std::string noChanges;         // 変更はありません
    std::string kindDeleted;       // 削除
    std::string kindAdded;         // 追加
    std::string kindUpdated;       // 更新
    std::string deletedMark;       // "*** "
    std::string tooManyCopies;     // 本プログラムが同時に実行できるのは\n20までです。
    std::string errorTitle;        // エラー
    std::string confirmDelete;     // 削除するファイル:
    std::string confirmDeleteTitle;  // ファイル削除の確認
    std::string deleteFailed;      // ファイルを削除できませんでした:
    std::string lastStopWas;       // 前回の監視中止時刻は
    std::string wasSuffix;         // " でした。"
    std::string startWas;          // 監視開始時刻は
    std::string isSuffix;          // " です。"
    std::string reportTitle;       // 報告の義務
    std::string aboutTitle;        // バージョン情報
    std::string aboutText;         // "  トルミ  Version 1.00" LF maker's notice
    std::string mnuOption;         // オプション(&O)
    std::string mnuHelp;           // ヘルプ(&H)
    std::string mnuIcon;           // 監視中はアイコン(&I)
    std::string mnuLog;            // 中止時にログ出力(&L)
    std::string mnuClip;           // ClipBoardにコピー(&B)
    std::string mnuBkupConfig;     // config.sys の退避(&C)
    std::string mnuBkupAutoexec;   // autoexec.bat の退避(&A)
    std::string mnuBkupWinIni;     // win.ini の退避(&W)
    std::string mnuBkupSystemIni;  // system.ini の退避(&S)
    std::string mnuEditor;         // エディタの設定(&E)...
    std::string mnuContents;       // 目次(&C)
    std::string mnuVerInfo;        // バージョン情報(&A)...
    std::string changedAt;         // " の"
    std::string changedAtSuffix;   // 行以降で変更箇所を検出しました。
    std::string openEditor;        // エディタで確認しますか ?
    std::string editorFailed;      // エディタを起動できませんでした:
    std::string logWave;           // " ～ " (0x20 0x81 0x60 0x20)
    std::string logTarget;         // "対象ファイル: "
    std::string logNoChange;       // "  変更なし"
    std::string logFailed;         // ログファイルに書き込めませんでした:
    std::string editTitle;         // エディタの設定
    std::string editLabel1;        // 行番号ジャンプ機能を持つエディタを フルパスで入力して下さい。
    std::string editLabel2;        // 起動パラメタに変数 #line が指定できます。
    std::string editOk;            // &OK
    std::string editCancel;        // ｷｬﾝｾﾙ (half-width)
    std::string editHelp;          // ﾍﾙﾌﾟ(&H) (half-width)
    std::string cannotCompare;     // " の変更を検出しましたが、次のファイルを開けないため比較できません:"
    std::string deleteLost;        // 一覧のファイルを特定できません。
    std::string drivesProblem;     // ドライブ表に問題があります:
    std::string skippedEntries;    // 次の項目は読めなかったため、一覧に含まれていません:
    std::string skippedMore;       // "ほか " (followed by a count and T().skippedMoreSuffix)
    std::string skippedMoreSuffix; // " 件"
    std::string editorChooseHint;  // エディタは「エディタの設定」で選べます。
    // Accessible names and descriptions of the controls that have no caption.
    std::string imgOnOffName;      // 監視の状態
    std::string imgOnOffMonitoring;  // the state the monitoring picture shows
    std::string imgOnOffIdle;        // the state the idle picture shows
    std::string imgOnName;         // 監視中の絵
    std::string imgOnDescription;
    std::string imgOffName;        // 待機中の絵
    std::string imgOffDescription;
    std::string lstStatusName;     // ファイルの一覧
    std::string lstStatusDescription;
    std::string txtEditProgName;   // エディタのコマンドライン
    // The command line, in Japanese and English, before any window exists.
    std::string usage;             // tolmi --help
    std::string usageHelpFile;     // "ヘルプ / Help: " (followed by the help document's path)
    std::string noDisplay;         // one line when no window can be opened
    std::string cannotStop;        // ディレクトリを読めないため、監視を中止できません。...:
    std::string backupFailed;      // 次のファイルを退避できませんでした。...:
    std::string settingsFailed;    // 設定を保存できませんでした:
};

const Texts& T();

}  // namespace tolmi
