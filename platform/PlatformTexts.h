#pragma once

#include <string>

namespace tolmi {

// Every fixed Japanese text of the platform layer, each written once here, CP932, built once: the
// words a Japanese system uses for its own failures, its boxes and its help window. The program's
// own texts live with the logic (monitor/Texts); this layer cannot depend on it.
struct PlatformTexts {
    // Why a host operation failed, for the common causes.
    std::string errMissing = J("ファイルまたはディレクトリが見つかりません");
    std::string errNoPath = J("パスが見つかりません");
    std::string errDenied = J("アクセスが拒否されました");
    std::string errBusy = J("ほかのプログラムが使用中です");
    std::string errReadOnly = J("書き込み禁止のディスクです");
    std::string errFull = J("ディスクの空き容量が足りません");
    std::string errNotFile = J("通常のファイルではありません");

    // The drive table's complaints about its lines.
    std::string drivesCannotRead = J(": 読み込めません");
    std::string drivesLine = J(" 行目: ");  // between the file and the complaint
    std::string drivesNoCloseBracket = J("セクション名に ] がありません");
    std::string drivesNoEquals = J("= のない行です");
    std::string drivesEmptyWindowsDirectory = J("Windows ディレクトリが空です");
    std::string drivesWindowsDirectoryNotCp932 =
        J("Windows ディレクトリにシフト JIS で表せない文字があります");
    std::string drivesNotADriveLetter = J("ドライブ名ではありません: ");  // followed by the key
    std::string drivesUnknownType = J("ドライブの種類が正しくありません: ");
    std::string drivesNotAbsolute =
        J("ホストのディレクトリは / で始まる絶対パスで指定してください");
    std::string drivesNulByte = J("NUL 文字が含まれています");

    // Starting a program.
    std::string launchNoCommand = J("起動するプログラムが指定されていません");
    std::string launchNotFound = J(": プログラムが見つかりません");  // after the program
    std::string launchNotExecutable = J(": 実行できるファイルではありません");
    std::string launchFailed = J(": プログラムを起動できません");
    std::string launchNoWine =
        J("Windows のプログラムは Wine で起動しますが、Wine がインストールされていません。");
    std::string launchNoWinePath =
        J(": Wine (winepath) がファイルの場所を Windows のパスにできません");
    std::string launchWineFailed = J(": Wine で起動しましたが、すぐに終了しました。終了コード: ");
    std::string launchWineKilled =
        J(": Wine で起動しましたが、すぐに強制終了されました。シグナル: ");

    // The message box's buttons and the help window.
    std::string buttonCancel = J("ｷｬﾝｾﾙ");
    std::string buttonYes = J("はい(&Y)");
    std::string buttonNo = J("いいえ(&N)");
    std::string helpTitle = J("トルミ ヘルプ");
    std::string helpMissing = J("ヘルプファイル ");  // followed by the file name
    std::string helpMissingRest = J(" が見つからないか、読み込めません。");

    // Running an installer and waiting for it, and for the wineserver of a Wine prefix.
    // An .msi runs as wine msiexec /i, and there is no Wine.
    std::string launchNoWineForMsi =
        J("Windows のインストーラ パッケージ (.msi) は Wine の msiexec で実行しますが、"
          "Wine がインストールされていません。");
    // The wineserver did not end within the limit.
    std::string wineSettleTimedOut =
        J("Wine (wineserver) の終了を待ちましたが、制限時間内に終わりませんでした。"
          "レジストリの変更がまだ書き込まれていないかもしれません。");
    // A wineserver of the prefix runs (before an undo).
    std::string wineServerRunning =
        J("この Wine 環境の wineserver が動いています。wineserver は終了するときに"
          "レジストリを書き戻すため、動いている間に戻したレジストリは上書きされます。");
    // No wineserver program to wait with or end it by.
    std::string wineServerMissing =
        J("wineserver が見つかりません。Wine がインストールされていません。");
    std::string wineServerNotEnded =
        J("wineserver を終了できませんでした。");  // wineserver -k did not end it

    // The systemd journal.
    std::string journalMissing =
        J("systemd のジャーナルが動いていないため、ジャーナルには記録しませんでした");
    std::string journalFailed = J("ジャーナルに記録できません: ");  // followed by the reason

  private:
    // The source holds the texts as UTF-8 for readability; the program works with CP932.
    static std::string J(const char* utf8);
};

const PlatformTexts& PT();

}  // namespace tolmi
