#pragma once

#include <string>

namespace tolmi {

// Every fixed Japanese text of the platform layer, CP932, built once: the words a Japanese
// system uses for its own failures, its boxes and its help window. The program's own texts
// live with the logic (monitor/Texts); this layer cannot depend on it.
struct PlatformTexts {
    // Why a host operation failed, for the common causes.
    std::string errMissing;   // ファイルまたはディレクトリが見つかりません
    std::string errNoPath;    // パスが見つかりません
    std::string errDenied;    // アクセスが拒否されました
    std::string errBusy;      // ほかのプログラムが使用中です
    std::string errReadOnly;  // 書き込み禁止のディスクです
    std::string errFull;      // ディスクの空き容量が足りません
    std::string errNotFile;   // 通常のファイルではありません

    // The drive table's complaints about its lines.
    std::string drivesCannotRead;             // ": 読み込めません"
    std::string drivesLine;                   // " 行目: " (between the file and the complaint)
    std::string drivesNoCloseBracket;         // セクション名に ] がありません
    std::string drivesNoEquals;               // = のない行です
    std::string drivesEmptyWindowsDirectory;  // Windows ディレクトリが空です
    std::string drivesWindowsDirectoryNotCp932;
    std::string drivesNotADriveLetter;  // "ドライブ名ではありません: " (followed by the key)
    std::string drivesUnknownType;  // "ドライブの種類が正しくありません: "
    std::string drivesNotAbsolute;
    std::string drivesNulByte;  // NUL 文字が含まれています

    // Starting a program.
    std::string launchNoCommand;  // 起動するプログラムが指定されていません
    std::string launchNotFound;   // ": プログラムが見つかりません" (after the program)
    std::string launchNotExecutable;  // ": 実行できるファイルではありません"
    std::string launchFailed;         // ": プログラムを起動できません"
    std::string launchNoWine;
    std::string launchNoWinePath;
    std::string launchWineFailed;  // ": Wine で起動しましたが、すぐに終了しました。終了コード: "
    std::string launchWineKilled;  // ": Wine で起動しましたが、すぐに強制終了されました。シグナル: "

    // The message box's buttons and the help window.
    std::string buttonCancel;     // ｷｬﾝｾﾙ
    std::string buttonYes;        // はい(&Y)
    std::string buttonNo;         // いいえ(&N)
    std::string helpTitle;        // トルミ ヘルプ
    std::string helpMissing;      // "ヘルプファイル " (followed by the file name)
    std::string helpMissingRest;  // " が見つからないか、読み込めません。"

    // Running an installer and waiting for it, and for the wineserver of a Wine prefix.
    std::string launchNoWineForMsi;  // an .msi runs as wine msiexec /i, and there is no Wine
    std::string wineSettleTimedOut;  // the wineserver did not end within the limit
    std::string wineServerRunning;   // a wineserver of the prefix runs (before an undo)
    std::string wineServerMissing;   // no wineserver program to wait with or end it by
    std::string wineServerNotEnded;  // wineserver -k did not end it

    // The systemd journal.
    std::string journalMissing;  // no journal runs here
    std::string journalFailed;   // "ジャーナルに記録できません: " (followed by the reason)
};

const PlatformTexts& PT();

}  // namespace tolmi
