/*
 * Holds the messages that the command-line code joins with names, counts and times, and records
 * each message for whoever wants the complete list. Building the table runs the member
 * initialisers in declaration order, and each passes its UTF-8 literal through J, which converts
 * it and appends a copy to one shared list. CT() hands out the single instance, and
 * CliTextsBothWays calls CT() first so that its list is filled. Joining happens in CP932;
 * conversion comes at output, so pieces already in UTF-8 must not be mixed in earlier.
 */
#pragma once

#include <string>
#include <vector>

namespace tolmi {

// The command line's own texts, each written once here as CP932 and converted once at first
// use; what reaches a terminal is converted to UTF-8 there. Every message says it in
// Japanese and then in English, as the usage does.
struct CliTexts {
    // The numbers here repeat cli_status and ChangeMask by hand, so a change there must be made
    // here too. The change bits add up: a stop with deleted and updated rows exits with 2 + 4 = 6.
    std::string usage = J(
        "使い方: tolmi-cli [--store DIR] コマンド [オプション]\n"
        "Usage: tolmi-cli [--store DIR] COMMAND [OPTIONS]\n"
        "\n"
        "  start [-p FIELD] [--sysfiles]       監視を開始します / start a run\n"
        "    --owner hook                      パッケージ管理の監視として / as the package manager's hook's run\n"
        "  stop [--format text|log|json] [--log] [--journal]\n"
        "                                      監視を中止して報告を出力します / stop the run, print its report\n"
        "  status                              開いている監視を表示します / show the open run\n"
        "  run [-p FIELD] [--settle wine|SECONDS] [--format F] [--log] [--journal] -- CMD [ARG...]\n"
        "                                      監視しながら CMD を実行します / run CMD inside a run\n"
        "  ls [-p FIELD]                       対象のファイルを一覧します / list what the field matches\n"
        "  show last [--format text|log|json]  最後の報告を表示します / print the last report\n"
        "  runs [--format text|json]           監視の履歴を一覧します / list the history of runs\n"
        "  show RUN [--format text|log|json]   履歴の監視の報告 / print a run of the history\n"
        "  compare RUN RUN [--format text|json|html]\n"
        "                                      2 つの実行を比較します / compare two runs\n"
        "  export RUN --format text|json|html|diff\n"
        "                                      報告を書き出します / write a run's report\n"
        "  diff NAME                           内容の差分 (unified) / the content diff of a row\n"
        "  undo NAME | undo --all              元に戻します / put a row or the whole run back\n"
        "  --store DIR                         監視の記録の場所 / the run store's directory\n"
        "  --help, --version\n"
        "\n"
        "終了状態 / exit status: stop, run: 1 追加 + 2 削除 + 4 更新 + 8 起動ファイル\n"
        "  (0 変更なし / nothing changed); 16 使い方の誤り / usage; 17 監視がありません,\n"
        "  または既に監視中 / no open run, or one is open already; 18 入出力エラー / I/O error;\n"
        "  19 別の版の記録 / a store of another version; 20 読めません / cannot be read;\n"
        "  21 ウィンドウの監視 / the run belongs to the window;\n"
        "  compare: 0 同じ / the same, 1 違いあり / different, 22 比較できません / not comparable\n"
        "RUN: 履歴の番号 (runs が表示) または last (最新) / a number runs shows, or last (the newest)\n");
    std::string unknownCommand = J("不明なコマンドです / unknown command: ");
    std::string unknownOption = J("不明なオプションです / unknown option: ");
    std::string missingValue = J("値がありません / a value is missing after: ");
    std::string badValue = J("値が正しくありません / not a valid value: ");
    std::string missingCommand = J("コマンドがありません / no command given");
    std::string missingDashes = J("実行するコマンドの前に -- が必要です / put -- before the command to run");
    std::string missingProgram = J("-- の後に実行するコマンドがありません / no command after --");
    std::string extraArgument = J("余分な引数です / unexpected argument: ");
    // The field and, on a new line, the parser's own error follow; the exit status is 16.
    std::string badField = J("パターンが正しくありません / the field does not parse: ");
    std::string runOpen = J("既に監視中です / a run is open already: ");
    // Shares status 17 with an open run, so a script can't tell the two apart by number.
    std::string storeBusy = J("監視の記録は他のプログラムが使用中です / another program is using the run store: ");
    std::string noOpenRun = J("監視中ではありません / no run is open");
    std::string noStoppedRun = J("中止した監視がありません / no stopped run is kept");
    std::string windowOwned = J("この監視はウィンドウのものです。ウィンドウで中止してください / the run belongs to the window: stop it there");
    std::string otherVersion = J("監視の記録は別の版のトルミのものです / the run store was written by another version: ");
    // Used when the store's directory can't be examined or isn't a directory; a damaged record
    // inside it is worded by store_messages instead.
    std::string damaged = J("監視の記録を読めません / the run store cannot be read: ");
    std::string elsewhere = J("監視していたディレクトリが今のドライブ表にありません / the run's directory is not where the drive table leads: ");
    std::string noFiles = J("ファイルが見つかりません / no file matches: ");
    std::string cannotRead = J("監視しているディレクトリを読めません。監視は続いています / the watched directory cannot be read; the run stays open: ");
    // Not always fatal: a report that can't be kept only prints this. A failed final flush
    // replaces statuses below 16, so a stop that would exit 5 exits 18, while a 20 stays 20.
    std::string notSaved = J("監視の記録を保存できませんでした / the run store could not be written: ");
    std::string stopNotSaved = J("中止を記録できませんでした。監視は続いています / the stop could not be recorded; the run stays open: ");
    // The report is still formed and printed after this, but the exit status is 18 and not the
    // change mask.
    std::string programFailed = J("コマンドを実行できませんでした / the command could not be started: ");
    std::string outputFailed = J("出力できませんでした / the output could not be written");
    std::string noSuchRow = J("その名前の行がありません / no row of that name: ");
    std::string nothingToDo = J("何もすることがありません / nothing to do: ");
    // After undo --all this names the first row left unmarked; other rows may already have been
    // put back.
    std::string undoFailed = J("元に戻せませんでした / could not be put back: ");
    std::string noHistoryRun = J("監視の履歴にその実行がありません / no such run in the history: ");
    // Told only for the word "last"; a number asked of an empty history gets noHistoryRun. Both
    // exit with 17.
    std::string historyEmpty = J("監視の履歴は空です / the history of runs is empty");
    std::string historyUnreadable = J("監視の履歴を読めません / the history of runs cannot be read: ");
    std::string historyDamaged = J("履歴の実行が壊れています / the run of the history is damaged: ");
    std::string damagedMark = J("破損 / damaged: ");
    std::string pinnedMark = J("固定 / pinned");
    // The spaces inside these three pieces separate the counts: 2, 0 and 1 give "追加 2 削除 0 更新 1".
    std::string countAdded = J("追加 ");
    std::string countDeleted = J(" 削除 ");
    std::string countUpdated = J(" 更新 ");
    std::string diffUnavailable = J("内容を比較できません / the contents cannot be compared: ");
    // The journal's one-line message: "tolmi: N 件の変更 (追加 a, 削除 d, 更新 u): field".
    std::string journalPrefix = J("tolmi: ");
    std::string journalChanges = J(" 件の変更 (追加 ");
    std::string journalDeleted = J(", 削除 ");
    std::string journalUpdated = J(", 更新 ");
    std::string journalField = J("): ");
    // A warning only: the exit status stays what the run itself gave.
    std::string journalNotSent = J("システムのジャーナルに記録しませんでした / nothing was sent to the journal: ");
    std::string excludedBy = J("除外 / excluded by: ");
    std::string started = J("監視を開始しました / started: ");
    std::string files = J(" 個のファイル / files");
    std::string ownerWindow = J("ウィンドウ / window");
    std::string ownerCli = J("コマンドライン / cli");
    std::string ownerHook = J("パッケージ管理 / hook");
    std::string progressReading = J("ファイルを読み込んでいます / reading: ");
    std::string progressSaving = J("監視の記録を保存しています / saving the run");

  private:
    // Each call appends to the shared list, so a second table built from scratch would list every
    // text twice; use CT() instead.
    static std::string J(const char* utf8);
};

const CliTexts& CT();
// Every text of the table, CP932, in the order it is written there.
const std::vector<std::string>& CliTextsBothWays();

}  // namespace tolmi
