#include "platform/PlatformTexts.h"

#include "platform/Text.h"

namespace tolmi {

namespace {

// The source holds the texts as UTF-8 for readability; the program works with CP932.
std::string J(const char* utf8) {
    return text::FromUtf8(utf8);
}

PlatformTexts Build() {
    PlatformTexts t;
    t.errMissing = J("ファイルまたはディレクトリが見つかりません");
    t.errNoPath = J("パスが見つかりません");
    t.errDenied = J("アクセスが拒否されました");
    t.errBusy = J("ほかのプログラムが使用中です");
    t.errReadOnly = J("書き込み禁止のディスクです");
    t.errFull = J("ディスクの空き容量が足りません");
    t.errNotFile = J("通常のファイルではありません");

    t.drivesCannotRead = J(": 読み込めません");
    t.drivesLine = J(" 行目: ");
    t.drivesNoCloseBracket = J("セクション名に ] がありません");
    t.drivesNoEquals = J("= のない行です");
    t.drivesEmptyWindowsDirectory = J("Windows ディレクトリが空です");
    t.drivesWindowsDirectoryNotCp932 =
        J("Windows ディレクトリにシフト JIS で表せない文字があります");
    t.drivesNotADriveLetter = J("ドライブ名ではありません: ");
    t.drivesUnknownType = J("ドライブの種類が正しくありません: ");
    t.drivesNotAbsolute = J("ホストのディレクトリは / で始まる絶対パスで指定してください");
    t.drivesNulByte = J("NUL 文字が含まれています");

    t.launchNoCommand = J("起動するプログラムが指定されていません");
    t.launchNotFound = J(": プログラムが見つかりません");
    t.launchNotExecutable = J(": 実行できるファイルではありません");
    t.launchFailed = J(": プログラムを起動できません");
    t.launchNoWine =
        J("Windows のプログラムは Wine で起動しますが、Wine がインストールされていません。");
    t.launchNoWinePath = J(": Wine (winepath) がファイルの場所を Windows のパスにできません");
    t.launchWineFailed = J(": Wine で起動しましたが、すぐに終了しました。終了コード: ");
    t.launchWineKilled = J(": Wine で起動しましたが、すぐに強制終了されました。シグナル: ");

    t.buttonCancel = J("ｷｬﾝｾﾙ");
    t.buttonYes = J("はい(&Y)");
    t.buttonNo = J("いいえ(&N)");
    t.helpTitle = J("トルミ ヘルプ");
    t.helpMissing = J("ヘルプファイル ");
    t.helpMissingRest = J(" が見つからないか、読み込めません。");

    t.launchNoWineForMsi = J(
        "Windows のインストーラ パッケージ (.msi) は Wine の msiexec で実行しますが、"
        "Wine がインストールされていません。");
    t.wineSettleTimedOut =
        J("Wine (wineserver) の終了を待ちましたが、制限時間内に終わりませんでした。"
          "レジストリの変更がまだ書き込まれていないかもしれません。");
    t.wineServerRunning =
        J("この Wine 環境の wineserver が動いています。wineserver は終了するときに"
          "レジストリを書き戻すため、動いている間に戻したレジストリは上書きされます。");
    t.wineServerMissing = J("wineserver が見つかりません。Wine がインストールされていません。");
    t.wineServerNotEnded = J("wineserver を終了できませんでした。");

    t.journalMissing = J("systemd のジャーナルが動いていないため、ジャーナルには記録しませんでした");
    t.journalFailed = J("ジャーナルに記録できません: ");
    return t;
}

}  // namespace

const PlatformTexts& PT() {
    static const PlatformTexts texts = Build();
    return texts;
}

}  // namespace tolmi
