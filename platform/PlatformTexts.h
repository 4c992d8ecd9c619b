#pragma once

#include <string>

#include "platform/TextTranslator.h"

namespace tolmi {

// Every fixed Japanese text of the platform layer, each written once here, CP932, built once: the
// words a Japanese system uses for its own failures, its boxes and its help window. The program's
// own texts live with the logic (monitor/Texts); this layer cannot depend on it.
struct PlatformTexts {
  public:
    // Built through `translate`; without one every text is the Japanese one.
    explicit PlatformTexts(TextTranslator translate = nullptr) : translate_(translate) {}

  private:
    // First, so that it is set before any text below is built through it.
    TextTranslator translate_;

  public:
    // Every text is declared a Text (not std::string): the translation tools then know
    // the table it belongs to.
    using Text = std::string;

    // Why a host operation failed, for the common causes.
    Text errMissing = J("ファイルまたはディレクトリが見つかりません");
    Text errNoPath = J("パスが見つかりません");
    Text errDenied = J("アクセスが拒否されました");
    Text errBusy = J("ほかのプログラムが使用中です");
    Text errReadOnly = J("書き込み禁止のディスクです");
    Text errFull = J("ディスクの空き容量が足りません");
    Text errNotFile = J("通常のファイルではありません");

    // The drive table's complaints about its lines.
    Text drivesCannotRead = J(": 読み込めません");
    Text drivesLine = J(" 行目: ");  // between the file and the complaint
    Text drivesNoCloseBracket = J("セクション名に ] がありません");
    Text drivesNoEquals = J("= のない行です");
    Text drivesEmptyWindowsDirectory = J("Windows ディレクトリが空です");
    Text drivesWindowsDirectoryNotCp932 =
        J("Windows ディレクトリにシフト JIS で表せない文字があります");
    Text drivesNotADriveLetter = J("ドライブ名ではありません: ");  // followed by the key
    Text drivesUnknownType = J("ドライブの種類が正しくありません: ");
    Text drivesNotAbsolute =
        J("ホストのディレクトリは / で始まる絶対パスで指定してください");
    Text drivesNulByte = J("NUL 文字が含まれています");

    // Starting a program.
    Text launchNoCommand = J("起動するプログラムが指定されていません");
    Text launchNotFound = J(": プログラムが見つかりません");  // after the program
    Text launchNotExecutable = J(": 実行できるファイルではありません");
    Text launchFailed = J(": プログラムを起動できません");
    Text launchNoWine =
        J("Windows のプログラムは Wine で起動しますが、Wine がインストールされていません。");
    Text launchNoWinePath =
        J(": Wine (winepath) がファイルの場所を Windows のパスにできません");
    Text launchWineFailed = J(": Wine で起動しましたが、すぐに終了しました。終了コード: ");
    Text launchWineKilled =
        J(": Wine で起動しましたが、すぐに強制終了されました。シグナル: ");

    // The message box's buttons and the help window.
    Text buttonCancel = J("ｷｬﾝｾﾙ");
    Text buttonYes = J("はい(&Y)");
    Text buttonNo = J("いいえ(&N)");
    Text helpTitle = J("トルミ ヘルプ");
    Text helpMissing = J("ヘルプファイル ");  // followed by the file name
    Text helpMissingRest = J(" が見つからないか、読み込めません。");

    // Running an installer and waiting for it, and for the wineserver of a Wine prefix.
    // An .msi runs as wine msiexec /i, and there is no Wine.
    Text launchNoWineForMsi =
        J("Windows のインストーラ パッケージ (.msi) は Wine の msiexec で実行しますが、"
          "Wine がインストールされていません。");
    // The wineserver did not end within the limit.
    Text wineSettleTimedOut =
        J("Wine (wineserver) の終了を待ちましたが、制限時間内に終わりませんでした。"
          "レジストリの変更がまだ書き込まれていないかもしれません。");
    // A wineserver of the prefix runs (before an undo).
    Text wineServerRunning =
        J("この Wine 環境の wineserver が動いています。wineserver は終了するときに"
          "レジストリを書き戻すため、動いている間に戻したレジストリは上書きされます。");
    // No wineserver program to wait with or end it by.
    Text wineServerMissing =
        J("wineserver が見つかりません。Wine がインストールされていません。");
    Text wineServerNotEnded =
        J("wineserver を終了できませんでした。");  // wineserver -k did not end it

    // The systemd journal.
    Text journalMissing =
        J("systemd のジャーナルが動いていないため、ジャーナルには記録しませんでした");
    Text journalFailed = J("ジャーナルに記録できません: ");  // followed by the reason

  private:
    // The source holds the texts as UTF-8 for readability; the program works with CP932.
    // The translation tools read every J("...") of this table as a text to translate.
    std::string J(const char* utf8) const;
};

// The texts in the language the windows speak.
const PlatformTexts& PT();
// The Japanese texts, whatever the windows speak: for what goes into the log.
const PlatformTexts& JapanesePlatformTexts();
// Builds the shown texts again through `translate` (nullptr: Japanese). Only the thread of
// the windows calls it, while no other thread reads the texts.
void TranslatePlatformTexts(TextTranslator translate);
// The name the translations give this table's texts.
inline constexpr const char* kPlatformTextsTable = "tolmi::PlatformTexts";

}  // namespace tolmi
