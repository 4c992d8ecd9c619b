<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="en" sourcelanguage="ja">
<context>
    <name>tolmi::HistoryTexts</name>
    <message>
        <source>監視の履歴(&amp;H)...</source>
        <translation>&amp;History of runs...</translation>
    </message>
    <message>
        <source>報告を書き出す(&amp;P)...</source>
        <translation>Ex&amp;port the report...</translation>
    </message>
    <message>
        <source>システムの変更履歴(&amp;Z)...</source>
        <translation>System change history (&amp;Z)...</translation>
    </message>
    <message>
        <source>報告を書き出す</source>
        <translation>Export the report</translation>
    </message>
    <message>
        <source>テキスト (UTF-8) (*.txt)</source>
        <translation>Text (UTF-8) (*.txt)</translation>
    </message>
    <message>
        <source>JSON (*.json)</source>
        <translation>JSON (*.json)</translation>
    </message>
    <message>
        <source>HTML (*.html *.htm)</source>
        <translation>HTML (*.html *.htm)</translation>
    </message>
    <message>
        <source>統一差分形式 (*.diff *.patch)</source>
        <translation>Unified diff (*.diff *.patch)</translation>
    </message>
    <message>
        <source>報告を書き出せませんでした:</source>
        <translation>The report could not be written:</translation>
    </message>
    <message>
        <source>書き出し先のディレクトリがありません</source>
        <translation>The directory to write to does not exist</translation>
    </message>
    <message>
        <source>監視の履歴</source>
        <translation>History of runs</translation>
    </message>
    <message>
        <source>システムの変更履歴 (読み取り専用)</source>
        <translation>System change history (read only)</translation>
    </message>
    <message>
        <source>開始</source>
        <translation>Start</translation>
    </message>
    <message>
        <source>中止</source>
        <translation>Stop</translation>
    </message>
    <message>
        <source>ファイル</source>
        <translation>Files</translation>
    </message>
    <message>
        <source>追加</source>
        <translation>Added</translation>
    </message>
    <message>
        <source>削除</source>
        <translation>Deleted</translation>
    </message>
    <message>
        <source>更新</source>
        <translation>Updated</translation>
    </message>
    <message>
        <source>固定</source>
        <translation>Pinned</translation>
    </message>
    <message>
        <source>メモ</source>
        <translation>Note</translation>
    </message>
    <message>
        <source>(壊れています) </source>
        <translation>(damaged) </translation>
    </message>
    <message>
        <source>履歴にはまだ監視がありません。</source>
        <translation>The history holds no run yet.</translation>
    </message>
    <message>
        <source>履歴を読めません: </source>
        <translation>The history cannot be read: </translation>
    </message>
    <message>
        <source>監視の数: </source>
        <translation>Runs: </translation>
    </message>
    <message>
        <source>開く(&amp;O)</source>
        <translation>&amp;Open</translation>
    </message>
    <message>
        <source>比較(&amp;C)...</source>
        <translation>&amp;Compare...</translation>
    </message>
    <message>
        <source>削除(&amp;D)</source>
        <translation>&amp;Delete</translation>
    </message>
    <message>
        <source>報告をコピー(&amp;B)</source>
        <translation>Copy the report (&amp;B)</translation>
    </message>
    <message>
        <source>固定(&amp;F)</source>
        <translation>Pin (&amp;F)</translation>
    </message>
    <message>
        <source>メモ(&amp;M)...</source>
        <translation>Note (&amp;M)...</translation>
    </message>
    <message>
        <source>閉じる</source>
        <translation>Close</translation>
    </message>
    <message>
        <source>監視中は開けません。</source>
        <translation>No run opens while watching.</translation>
    </message>
    <message>
        <source>比較する監視を 2 つ選んでください。</source>
        <translation>Select the two runs to compare.</translation>
    </message>
    <message>
        <source>この監視の記録を削除しますか ?</source>
        <translation>Delete the record of this run?</translation>
    </message>
    <message>
        <source>履歴の削除の確認</source>
        <translation>Delete from the history</translation>
    </message>
    <message>
        <source>履歴に書き込めません: </source>
        <translation>The history cannot be written: </translation>
    </message>
    <message>
        <source>この監視の記録は壊れているため開けません: </source>
        <translation>The record of this run is damaged and cannot be opened: </translation>
    </message>
    <message>
        <source>この監視のメモ(&amp;M):</source>
        <translation>Note on this run (&amp;M):</translation>
    </message>
    <message>
        <source>パッケージの導入と削除のたびに記録された変更です。</source>
        <translation>The changes recorded at every installation and removal of packages.</translation>
    </message>
    <message>
        <source>履歴の監視を表示中 (読み取り専用): </source>
        <translation>Showing a run of the history (read only): </translation>
    </message>
    <message>
        <source>履歴の最新の監視を表示中: </source>
        <translation>Showing the newest run of the history: </translation>
    </message>
    <message>
        <source>実行の比較</source>
        <translation>Comparison of runs</translation>
    </message>
    <message>
        <source>実行 A: </source>
        <translation>Run A: </translation>
    </message>
    <message>
        <source>実行 B: </source>
        <translation>Run B: </translation>
    </message>
    <message>
        <source>符号</source>
        <translation>Code</translation>
    </message>
    <message>
        <source>A の種類</source>
        <translation>A kind</translation>
    </message>
    <message>
        <source>A の日時</source>
        <translation>A time</translation>
    </message>
    <message>
        <source>名前</source>
        <translation>Name</translation>
    </message>
    <message>
        <source>B の種類</source>
        <translation>B kind</translation>
    </message>
    <message>
        <source>B の日時</source>
        <translation>B time</translation>
    </message>
    <message>
        <source>表示(&amp;S):</source>
        <translation>&amp;Show:</translation>
    </message>
    <message>
        <source>差分のみ</source>
        <translation>Differences only</translation>
    </message>
    <message>
        <source>すべて</source>
        <translation>Everything</translation>
    </message>
    <message>
        <source>= 同じ種類、同じ日時</source>
        <translation>= same kind, same time</translation>
    </message>
    <message>
        <source>~ 同じ種類、日時が違う</source>
        <translation>~ same kind, another time</translation>
    </message>
    <message>
        <source>≠ 種類が違う</source>
        <translation>≠ another kind</translation>
    </message>
    <message>
        <source>&lt; 実行 A だけ</source>
        <translation>&lt; only in run A</translation>
    </message>
    <message>
        <source>&gt; 実行 B だけ</source>
        <translation>&gt; only in run B</translation>
    </message>
    <message>
        <source>内容の比較(&amp;D)</source>
        <translation>Compare the content (&amp;D)</translation>
    </message>
    <message>
        <source>両方に出た更新を除外候補にする(&amp;X)...</source>
        <translation>Offer the updates of both as e&amp;xcludes...</translation>
    </message>
    <message>
        <source>書き出す(&amp;E)...</source>
        <translation>&amp;Export...</translation>
    </message>
    <message>
        <source>件数: </source>
        <translation>Lines: </translation>
    </message>
    <message>
        <source>開始時</source>
        <translation>Start</translation>
    </message>
    <message>
        <source>中止時</source>
        <translation>Stop</translation>
    </message>
    <message>
        <source>実行 A の中止時</source>
        <translation>Stop of A</translation>
    </message>
    <message>
        <source>実行 B の中止時</source>
        <translation>Stop of B</translation>
    </message>
    <message>
        <source>両方の実行の中止時の内容がないため、比較できません。</source>
        <translation>The content at the stop of both runs is not at hand; it cannot be compared.</translation>
    </message>
    <message>
        <source>除外候補</source>
        <translation>Exclude candidates</translation>
    </message>
    <message>
        <source>チェックした名前を除外ファイルに加えます。見出し: </source>
        <translation>The ticked names are added to the exclude file below the heading: </translation>
    </message>
    <message>
        <source>保存(&amp;S)</source>
        <translation>&amp;Save</translation>
    </message>
    <message>
        <source>キャンセル</source>
        <translation>Cancel</translation>
    </message>
    <message>
        <source>除外ファイルに書き込めません: </source>
        <translation>The exclude file cannot be written: </translation>
    </message>
    <message>
        <source>プログラムのディレクトリが見つかりません</source>
        <translation>The program directory cannot be found</translation>
    </message>
</context>
<context>
    <name>tolmi::PlatformTexts</name>
    <message>
        <source>ファイルまたはディレクトリが見つかりません</source>
        <translation>No such file or directory</translation>
    </message>
    <message>
        <source>パスが見つかりません</source>
        <translation>The path was not found</translation>
    </message>
    <message>
        <source>アクセスが拒否されました</source>
        <translation>Access is denied</translation>
    </message>
    <message>
        <source>ほかのプログラムが使用中です</source>
        <translation>Another program is using it</translation>
    </message>
    <message>
        <source>書き込み禁止のディスクです</source>
        <translation>The disk is write-protected</translation>
    </message>
    <message>
        <source>ディスクの空き容量が足りません</source>
        <translation>The disk is full</translation>
    </message>
    <message>
        <source>通常のファイルではありません</source>
        <translation>Not an ordinary file</translation>
    </message>
    <message>
        <source>: 読み込めません</source>
        <translation>: cannot be read</translation>
    </message>
    <message>
        <source> 行目: </source>
        <translation>: </translation>
    </message>
    <message>
        <source>セクション名に ] がありません</source>
        <translation>the section name has no ]</translation>
    </message>
    <message>
        <source>= のない行です</source>
        <translation>the line has no =</translation>
    </message>
    <message>
        <source>Windows ディレクトリが空です</source>
        <translation>the Windows directory is empty</translation>
    </message>
    <message>
        <source>Windows ディレクトリにシフト JIS で表せない文字があります</source>
        <translation>the Windows directory has characters that Shift JIS cannot hold</translation>
    </message>
    <message>
        <source>ドライブ名ではありません: </source>
        <translation>not a drive letter: </translation>
    </message>
    <message>
        <source>ドライブの種類が正しくありません: </source>
        <translation>not a drive type: </translation>
    </message>
    <message>
        <source>ホストのディレクトリは / で始まる絶対パスで指定してください</source>
        <translation>give the host directory as an absolute path beginning with /</translation>
    </message>
    <message>
        <source>NUL 文字が含まれています</source>
        <translation>it holds a NUL character</translation>
    </message>
    <message>
        <source>起動するプログラムが指定されていません</source>
        <translation>No program is given</translation>
    </message>
    <message>
        <source>: プログラムが見つかりません</source>
        <translation>: program not found</translation>
    </message>
    <message>
        <source>: 実行できるファイルではありません</source>
        <translation>: not an executable file</translation>
    </message>
    <message>
        <source>: プログラムを起動できません</source>
        <translation>: the program cannot be started</translation>
    </message>
    <message>
        <source>Windows のプログラムは Wine で起動しますが、Wine がインストールされていません。</source>
        <translation>Windows programs start through Wine, but Wine is not installed.</translation>
    </message>
    <message>
        <source>: Wine (winepath) がファイルの場所を Windows のパスにできません</source>
        <translation>: Wine (winepath) cannot turn the file&apos;s place into a Windows path</translation>
    </message>
    <message>
        <source>: Wine で起動しましたが、すぐに終了しました。終了コード: </source>
        <translation>: started through Wine, but it ended at once. Exit status: </translation>
    </message>
    <message>
        <source>: Wine で起動しましたが、すぐに強制終了されました。シグナル: </source>
        <translation>: started through Wine, but it was killed at once. Signal: </translation>
    </message>
    <message>
        <source>ｷｬﾝｾﾙ</source>
        <translation>Cancel</translation>
    </message>
    <message>
        <source>はい(&amp;Y)</source>
        <translation>&amp;Yes</translation>
    </message>
    <message>
        <source>いいえ(&amp;N)</source>
        <translation>&amp;No</translation>
    </message>
    <message>
        <source>トルミ ヘルプ</source>
        <translation>TOLMI Help</translation>
    </message>
    <message>
        <source>ヘルプファイル </source>
        <translation>The help file </translation>
    </message>
    <message>
        <source> が見つからないか、読み込めません。</source>
        <translation> is missing or cannot be read.</translation>
    </message>
    <message>
        <source>Windows のインストーラ パッケージ (.msi) は Wine の msiexec で実行しますが、Wine がインストールされていません。</source>
        <translation>Windows installer packages (.msi) run through Wine&apos;s msiexec, but Wine is not installed.</translation>
    </message>
    <message>
        <source>Wine (wineserver) の終了を待ちましたが、制限時間内に終わりませんでした。レジストリの変更がまだ書き込まれていないかもしれません。</source>
        <translation>Wine (wineserver) did not end within the time allowed. The registry&apos;s changes may not be written yet.</translation>
    </message>
    <message>
        <source>この Wine 環境の wineserver が動いています。wineserver は終了するときにレジストリを書き戻すため、動いている間に戻したレジストリは上書きされます。</source>
        <translation>The wineserver of this Wine prefix is running. It writes the registry back when it ends, so a registry put back while it runs is overwritten.</translation>
    </message>
    <message>
        <source>wineserver が見つかりません。Wine がインストールされていません。</source>
        <translation>wineserver was not found. Wine is not installed.</translation>
    </message>
    <message>
        <source>wineserver を終了できませんでした。</source>
        <translation>wineserver could not be ended.</translation>
    </message>
    <message>
        <source>systemd のジャーナルが動いていないため、ジャーナルには記録しませんでした</source>
        <translation>Not recorded in the journal: the systemd journal is not running</translation>
    </message>
    <message>
        <source>ジャーナルに記録できません: </source>
        <translation>Cannot record in the journal: </translation>
    </message>
</context>
<context>
    <name>tolmi::Texts</name>
    <message>
        <source>トルミ</source>
        <translation>TOLMI</translation>
    </message>
    <message>
        <source>トルミ - </source>
        <translation>TOLMI - </translation>
    </message>
    <message>
        <source>監視(&amp;W)</source>
        <translation>&amp;Watch</translation>
    </message>
    <message>
        <source>中止(&amp;P)</source>
        <translation>Sto&amp;p</translation>
    </message>
    <message>
        <source>開始(&amp;S)</source>
        <translation>&amp;Start</translation>
    </message>
    <message>
        <source>削除(&amp;D)</source>
        <translation>&amp;Delete</translation>
    </message>
    <message>
        <source>ファイル(&amp;F):</source>
        <translation>&amp;File:</translation>
    </message>
    <message>
        <source>ファイルが見つかりません</source>
        <translation>No file matches</translation>
    </message>
    <message>
        <source>変更はありません</source>
        <translation>Nothing has changed</translation>
    </message>
    <message>
        <source>ファイルを読み込んでいます: </source>
        <translation>Reading files: </translation>
    </message>
    <message>
        <source>監視の記録を保存しています...</source>
        <translation>Keeping the run...</translation>
    </message>
    <message>
        <source>監視の記録をディスクに書き込んでいます...</source>
        <translation>Writing the run to the disk...</translation>
    </message>
    <message>
        <source>削除</source>
        <translation>deleted</translation>
    </message>
    <message>
        <source>追加</source>
        <translation>added</translation>
    </message>
    <message>
        <source>更新</source>
        <translation>updated</translation>
    </message>
    <message>
        <source>本プログラムが同時に実行できるのは
20までです。</source>
        <translation>At most 20 copies of this program
can run at once.</translation>
    </message>
    <message>
        <source>エラー</source>
        <translation>Error</translation>
    </message>
    <message>
        <source>削除するファイル:</source>
        <translation>File to delete:</translation>
    </message>
    <message>
        <source>ファイル削除の確認</source>
        <translation>Confirm deletion</translation>
    </message>
    <message>
        <source>ファイルを削除できませんでした:</source>
        <translation>The file could not be deleted:</translation>
    </message>
    <message>
        <source>前回の監視中止時刻は</source>
        <translation>The last run stopped at</translation>
    </message>
    <message>
        <source> でした。</source>
        <translation>.</translation>
    </message>
    <message>
        <source>監視開始時刻は</source>
        <translation>Watching started at</translation>
    </message>
    <message>
        <source> です。</source>
        <translation>.</translation>
    </message>
    <message>
        <source>報告の義務</source>
        <translation>Report</translation>
    </message>
    <message>
        <source>バージョン情報</source>
        <translation>About</translation>
    </message>
    <message>
        <source>  トルミ  Version 1.00
トルミ開発チーム 作</source>
        <translation>  TOLMI  Version 1.00
by the TOLMI developers</translation>
    </message>
    <message>
        <source>オプション(&amp;O)</source>
        <translation>&amp;Options</translation>
    </message>
    <message>
        <source>ヘルプ(&amp;H)</source>
        <translation>&amp;Help</translation>
    </message>
    <message>
        <source>監視中はアイコン(&amp;I)</source>
        <translation>M&amp;inimise while watching</translation>
    </message>
    <message>
        <source>中止時にログ出力(&amp;L)</source>
        <translation>&amp;Log every stop</translation>
    </message>
    <message>
        <source>ClipBoardにコピー(&amp;B)</source>
        <translation>Copy to the clip&amp;board</translation>
    </message>
    <message>
        <source>config.sys の退避(&amp;C)</source>
        <translation>Back up &amp;config.sys</translation>
    </message>
    <message>
        <source>autoexec.bat の退避(&amp;A)</source>
        <translation>Back up &amp;autoexec.bat</translation>
    </message>
    <message>
        <source>win.ini の退避(&amp;W)</source>
        <translation>Back up &amp;win.ini</translation>
    </message>
    <message>
        <source>system.ini の退避(&amp;S)</source>
        <translation>Back up &amp;system.ini</translation>
    </message>
    <message>
        <source>エディタの設定(&amp;E)...</source>
        <translation>&amp;Editor settings...</translation>
    </message>
    <message>
        <source>目次(&amp;C)</source>
        <translation>&amp;Contents</translation>
    </message>
    <message>
        <source>バージョン情報(&amp;A)...</source>
        <translation>&amp;About...</translation>
    </message>
    <message>
        <source>表示言語 / Language(&amp;J)</source>
        <translation>表示言語 / Language(&amp;J)</translation>
    </message>
    <message>
        <source>日本語</source>
        <translation>日本語</translation>
    </message>
    <message>
        <source>English</source>
        <translation>English</translation>
    </message>
    <message>
        <source> の</source>
        <translation> changed from line</translation>
    </message>
    <message>
        <source>行以降で変更箇所を検出しました。</source>
        <translation> on.</translation>
    </message>
    <message>
        <source>エディタで確認しますか ?</source>
        <translation>Look at it in the editor?</translation>
    </message>
    <message>
        <source>エディタを起動できませんでした:</source>
        <translation>The editor could not be started:</translation>
    </message>
    <message>
        <source>対象ファイル: </source>
        <translation>Files: </translation>
    </message>
    <message>
        <source>  変更なし</source>
        <translation>  no change</translation>
    </message>
    <message>
        <source>ログファイルに書き込めませんでした:</source>
        <translation>The log file could not be written:</translation>
    </message>
    <message>
        <source>エディタの設定</source>
        <translation>Editor settings</translation>
    </message>
    <message>
        <source>行番号ジャンプ機能を持つエディタを フルパスで入力して下さい。</source>
        <translation>Enter, with its full path, an editor that can jump to a line number.</translation>
    </message>
    <message>
        <source>起動パラメタに変数 #line が指定できます。</source>
        <translation>Its parameters may hold the variable #line.</translation>
    </message>
    <message>
        <source>ｷｬﾝｾﾙ</source>
        <translation>Cancel</translation>
    </message>
    <message>
        <source>ﾍﾙﾌﾟ(&amp;H)</source>
        <translation>&amp;Help</translation>
    </message>
    <message>
        <source> の変更を検出しましたが、次のファイルを開けないため比較できません:</source>
        <translation> has changed, but cannot be compared: this file cannot be opened:</translation>
    </message>
    <message>
        <source>ドライブ表に問題があります:</source>
        <translation>The drive table has problems:</translation>
    </message>
    <message>
        <source>次の項目は読めなかったため、一覧に含まれていません:</source>
        <translation>These entries could not be read and are not in the list:</translation>
    </message>
    <message>
        <source>ほか </source>
        <translation>and more: </translation>
    </message>
    <message>
        <source> 件</source>
        <translation> </translation>
    </message>
    <message>
        <source>エディタは「エディタの設定」で選べます。</source>
        <translation>The editor can be chosen in Editor settings.</translation>
    </message>
    <message>
        <source>監視の状態</source>
        <translation>Watching state</translation>
    </message>
    <message>
        <source>監視中です。クリックすると監視開始時刻を表示します。</source>
        <translation>Watching. Click to see when watching started.</translation>
    </message>
    <message>
        <source>監視していません。クリックすると前回の監視中止時刻を表示します。</source>
        <translation>Not watching. Click to see when the last run stopped.</translation>
    </message>
    <message>
        <source>ファイルの一覧</source>
        <translation>List of files</translation>
    </message>
    <message>
        <source>監視中は開始時にパターンに合ったファイル、中止後は削除・追加・更新されたファイル</source>
        <translation>While watching, the files that matched the pattern at the start; after a stop, the files deleted, added or updated</translation>
    </message>
    <message>
        <source>エディタのコマンドライン</source>
        <translation>Editor command line</translation>
    </message>
    <message>
        <source>使い方: tolmi [/f パターン]
  /f パターン  ウィンドウが開くとすぐ、パターンに合うファイルの監視を始めます
               (例: tolmi /f &apos;c:\windows\*.ini&apos;  tolmi /f &apos;~/文書/*.txt&apos;)
  パターン     一つのディレクトリとワイルドカード、または ; で区切った複数の項目:
               dir\**\名前 は下のディレクトリすべて、!名前 は除外、!dir\ は読まない
               (例: &apos;c:\windows\*.ini;system\**\*.drv&apos;  &apos;/etc/**/*;!*.bak&apos;)
  --help       この説明を表示して終了します
  --version    版を表示して終了します

Usage: tolmi [/f PATTERN]
  /f PATTERN   watch the files that match PATTERN from the moment the window opens
               (e.g. tolmi /f &apos;c:\windows\*.ini&apos;  tolmi /f &apos;~/Documents/*.txt&apos;)
  PATTERN      one directory and a wildcard, or several items separated by ;:
               dir\**\name in every directory below, !name excluded, !dir\ never read
               (e.g. &apos;c:\windows\*.ini;system\**\*.drv&apos;  &apos;/etc/**/*;!*.bak&apos;)
  --help       print this usage and exit
  --version    print the version and exit

詳しくは man tolmi / See man tolmi.
</source>
        <translation>使い方: tolmi [/f パターン]
  /f パターン  ウィンドウが開くとすぐ、パターンに合うファイルの監視を始めます
               (例: tolmi /f &apos;c:\windows\*.ini&apos;  tolmi /f &apos;~/文書/*.txt&apos;)
  パターン     一つのディレクトリとワイルドカード、または ; で区切った複数の項目:
               dir\**\名前 は下のディレクトリすべて、!名前 は除外、!dir\ は読まない
               (例: &apos;c:\windows\*.ini;system\**\*.drv&apos;  &apos;/etc/**/*;!*.bak&apos;)
  --help       この説明を表示して終了します
  --version    版を表示して終了します

Usage: tolmi [/f PATTERN]
  /f PATTERN   watch the files that match PATTERN from the moment the window opens
               (e.g. tolmi /f &apos;c:\windows\*.ini&apos;  tolmi /f &apos;~/Documents/*.txt&apos;)
  PATTERN      one directory and a wildcard, or several items separated by ;:
               dir\**\name in every directory below, !name excluded, !dir\ never read
               (e.g. &apos;c:\windows\*.ini;system\**\*.drv&apos;  &apos;/etc/**/*;!*.bak&apos;)
  --help       print this usage and exit
  --version    print the version and exit

詳しくは man tolmi / See man tolmi.
</translation>
    </message>
    <message>
        <source>ヘルプ / Help: </source>
        <translation>ヘルプ / Help: </translation>
    </message>
    <message>
        <source>tolmi: ウィンドウを開けません。グラフィカルなセッションの中で起動してください / cannot open a window: start it in a graphical session (画面のないスクリプトでは / scripts without a display: QT_QPA_PLATFORM=offscreen)</source>
        <translation>tolmi: ウィンドウを開けません。グラフィカルなセッションの中で起動してください / cannot open a window: start it in a graphical session (画面のないスクリプトでは / scripts without a display: QT_QPA_PLATFORM=offscreen)</translation>
    </message>
    <message>
        <source>ディレクトリを読めないため、監視を中止できません。ファイルが削除されたかどうかは分かりません:</source>
        <translation>The run cannot be stopped: its directory cannot be read, so whether files were deleted is not known:</translation>
    </message>
    <message>
        <source>次のファイルを退避できませんでした。前回の退避ファイルはそのまま残し、監視中止時にはこのファイルを比較しません:</source>
        <translation>This file could not be backed up. The last backup stays as it is, and this file is not compared at the stop:</translation>
    </message>
    <message>
        <source>設定を保存できませんでした:</source>
        <translation>The settings could not be saved:</translation>
    </message>
    <message>
        <source>インストーラを実行して監視(&amp;N)...</source>
        <translation>Ru&amp;n an installer and watch...</translation>
    </message>
    <message>
        <source>インストーラを実行して監視</source>
        <translation>Run an installer and watch</translation>
    </message>
    <message>
        <source>実行するファイル(&amp;F):</source>
        <translation>&amp;File to run:</translation>
    </message>
    <message>
        <source>参照(&amp;B)...</source>
        <translation>&amp;Browse...</translation>
    </message>
    <message>
        <source>引数(&amp;A):</source>
        <translation>&amp;Arguments:</translation>
    </message>
    <message>
        <source>.exe と .msi は Wine で実行します (.msi は msiexec /i で)。ほかのファイルはそのまま実行します。</source>
        <translation>.exe and .msi files run through Wine (an .msi as msiexec /i); any other file runs as it is.</translation>
    </message>
    <message>
        <source>インストーラ (*.exe *.msi)</source>
        <translation>Installers (*.exe *.msi)</translation>
    </message>
    <message>
        <source>すべてのファイル (*)</source>
        <translation>All files (*)</translation>
    </message>
    <message>
        <source>インストーラを実行できません:</source>
        <translation>Cannot run the installer:</translation>
    </message>
    <message>
        <source>インストーラの終了を待っています...</source>
        <translation>Waiting for the installer to end...</translation>
    </message>
    <message>
        <source>待つのをやめる(&amp;X)</source>
        <translation>Stop wai&amp;ting</translation>
    </message>
    <message>
        <source>インストーラの終了コード: </source>
        <translation>Installer&apos;s exit status: </translation>
    </message>
    <message>
        <source>インストーラを終了させたシグナル: </source>
        <translation>Installer ended by signal: </translation>
    </message>
    <message>
        <source>インストーラは終了しました (終了コードは分かりません)</source>
        <translation>The installer ended (its exit status is unknown)</translation>
    </message>
    <message>
        <source>インストーラの終了を待つのをやめました</source>
        <translation>Stopped waiting for the installer</translation>
    </message>
    <message>
        <source>wineserver の終了を確かめられないまま中止しました。レジストリの変更が含まれていないことがあります</source>
        <translation>Stopped without knowing that wineserver had ended: the registry&apos;s changes may be missing</translation>
    </message>
    <message>
        <source>変更内容を保存(&amp;K)</source>
        <translation>&amp;Keep the content at the start</translation>
    </message>
    <message>
        <source>内容も比較(&amp;T)</source>
        <translation>Compare the con&amp;tent too</translation>
    </message>
    <message>
        <source>すべて元に戻す(&amp;R)...</source>
        <translation>Undo eve&amp;rything...</translation>
    </message>
    <message>
        <source>監視を保留して終了(&amp;Q)</source>
        <translation>&amp;Quit, keeping the run open</translation>
    </message>
    <message>
        <source>変更内容の表示(&amp;V)...</source>
        <translation>&amp;View the changes...</translation>
    </message>
    <message>
        <source>元に戻す(&amp;U)...</source>
        <translation>&amp;Undo...</translation>
    </message>
    <message>
        <source>削除(&amp;D)...</source>
        <translation>&amp;Delete...</translation>
    </message>
    <message>
        <source>内容の表示(&amp;O)...</source>
        <translation>Sh&amp;ow the content...</translation>
    </message>
    <message>
        <source>前回の監視が終了していません。</source>
        <translation>The last run was never stopped.</translation>
    </message>
    <message>
        <source>監視開始時刻: </source>
        <translation>Started: </translation>
    </message>
    <message>
        <source>監視を続けますか ?</source>
        <translation>Go on with it?</translation>
    </message>
    <message>
        <source>コマンドラインで開始された監視（</source>
        <translation>Take over the run started on the command line (</translation>
    </message>
    <message>
        <source>、</source>
        <translation>, </translation>
    </message>
    <message>
        <source>）を引き継ぎますか ?</source>
        <translation>)?</translation>
    </message>
    <message>
        <source>現在のドライブの割り当てでは、対象ファイルは別のディレクトリにあります。</source>
        <translation>With the current drives the files are in another directory.</translation>
    </message>
    <message>
        <source>監視したディレクトリ: </source>
        <translation>Directory watched: </translation>
    </message>
    <message>
        <source>現在のディレクトリ: </source>
        <translation>Directory now: </translation>
    </message>
    <message>
        <source>(見つかりません)</source>
        <translation>(not found)</translation>
    </message>
    <message>
        <source>この監視は続けられません。記録を削除しますか ?</source>
        <translation>This run cannot go on. Discard its record?</translation>
    </message>
    <message>
        <source>[いいえ] を選ぶと、記録は元の割り当てのために残り、このトルミでは変更内容を保存しません。</source>
        <translation>No keeps the record for its own drives, and this copy of TOLMI keeps no changes.</translation>
    </message>
    <message>
        <source>監視の記録は、起動中の別のトルミが使用しています:</source>
        <translation>The run store is in use by another running TOLMI:</translation>
    </message>
    <message>
        <source>起動中の別のトルミが使用しています</source>
        <translation>in use by another running TOLMI</translation>
    </message>
    <message>
        <source>このトルミでは変更内容を保存しません。</source>
        <translation>This copy of TOLMI keeps no changes.</translation>
    </message>
    <message>
        <source>前回の監視の記録が壊れているため、使用できません:</source>
        <translation>The record of the last run is damaged and is not used:</translation>
    </message>
    <message>
        <source>次のファイルの開始時の内容が壊れているため、使用できません:</source>
        <translation>The kept content of these files is damaged and is not used:</translation>
    </message>
    <message>
        <source>変更内容を保存できませんでした:</source>
        <translation>The run could not be kept:</translation>
    </message>
    <message>
        <source>記録が途中で切れています</source>
        <translation>the record is cut short</translation>
    </message>
    <message>
        <source>記録の内容がチェックサムと一致しません</source>
        <translation>the record does not match its checksum</translation>
    </message>
    <message>
        <source>記録の形式が正しくありません</source>
        <translation>the record is malformed</translation>
    </message>
    <message>
        <source>新しい版のトルミが書いた記録です</source>
        <translation>the record was written by a newer TOLMI</translation>
    </message>
    <message>
        <source>読み込む間にも書き換えられていました</source>
        <translation>it was rewritten while it was read</translation>
    </message>
    <message>
        <source>この監視は、プログラムを終了すると続けられません。</source>
        <translation>This run cannot be continued once the program ends.</translation>
    </message>
    <message>
        <source>前回の監視の記録を削除できませんでした:</source>
        <translation>The record of the last run could not be removed:</translation>
    </message>
    <message>
        <source>監視の中止を記録できませんでした。次に起動したときに、この監視を続けるかどうかを尋ねます:</source>
        <translation>The stop could not be recorded; the next start asks whether to go on with this run:</translation>
    </message>
    <message>
        <source>この監視を監視の履歴に保存できませんでした:</source>
        <translation>This run could not be kept in the history of runs:</translation>
    </message>
    <message>
        <source>元に戻すファイル:</source>
        <translation>File to put back:</translation>
    </message>
    <message>
        <source>ファイルを元に戻す確認</source>
        <translation>Confirm undo</translation>
    </message>
    <message>
        <source>このファイルは監視の中止後にも変更されています。元に戻すと、中止後の変更は失われます:</source>
        <translation>This file changed again after the stop; putting it back loses that change too:</translation>
    </message>
    <message>
        <source>それでも元に戻しますか ?</source>
        <translation>Put it back anyway?</translation>
    </message>
    <message>
        <source>ファイルを元に戻せませんでした:</source>
        <translation>The file could not be put back:</translation>
    </message>
    <message>
        <source>すべて元に戻す</source>
        <translation>Undo everything</translation>
    </message>
    <message>
        <source>監視の開始時の状態に戻します。</source>
        <translation>Back to the state at the start of the run.</translation>
    </message>
    <message>
        <source>追加されたファイルの削除: </source>
        <translation>Added files to delete: </translation>
    </message>
    <message>
        <source>開始時の内容に戻すファイル: </source>
        <translation>Files to put back: </translation>
    </message>
    <message>
        <source>開始時の内容がないため戻せないファイル: </source>
        <translation>Files that cannot be put back (no copy): </translation>
    </message>
    <message>
        <source>よろしいですか ?</source>
        <translation>Go ahead?</translation>
    </message>
    <message>
        <source>次のファイルは監視の中止後にも変更されています。元に戻すと、中止後の変更は失われます:</source>
        <translation>These files changed again after the stop; putting them back loses those changes too:</translation>
    </message>
    <message>
        <source>これらのファイルも元に戻しますか ?
(いいえ: これらのファイルはそのままにして、ほかを元に戻します)</source>
        <translation>Put them back too?
(No: leaves these files as they are and undoes the rest)</translation>
    </message>
    <message>
        <source>すべて元に戻しました。</source>
        <translation>Everything is undone.</translation>
    </message>
    <message>
        <source>元に戻したファイル: </source>
        <translation>Files undone: </translation>
    </message>
    <message>
        <source>次のファイルは元に戻せませんでした:</source>
        <translation>These files could not be undone:</translation>
    </message>
    <message>
        <source>監視の中止後に変更されたため、そのままにしました</source>
        <translation>changed after the stop, so left as it is</translation>
    </message>
    <message>
        <source>現在、このファイルはありません</source>
        <translation>There is no file now</translation>
    </message>
    <message>
        <source>現在のファイル: </source>
        <translation>Now there: </translation>
    </message>
    <message>
        <source> バイト</source>
        <translation> bytes</translation>
    </message>
    <message>
        <source> (中止時とは別のファイルです)</source>
        <translation> (another file than at the stop)</translation>
    </message>
    <message>
        <source>シンボリックリンクに置き換えられているため、元に戻しません</source>
        <translation>replaced by a symbolic link, so not put back</translation>
    </message>
    <message>
        <source>ディレクトリに置き換えられているため、元に戻しません</source>
        <translation>replaced by a directory, so not put back</translation>
    </message>
    <message>
        <source>通常のファイルではないものに置き換えられているため、元に戻しません</source>
        <translation>replaced by something that is not a file, so not put back</translation>
    </message>
    <message>
        <source>ファイルがありません</source>
        <translation>the file is not there</translation>
    </message>
    <message>
        <source>通常のファイルではありません</source>
        <translation>Not an ordinary file</translation>
    </message>
    <message>
        <source>ファイルが大きすぎます</source>
        <translation>the file is too large</translation>
    </message>
    <message>
        <source>読み込み中に書き換えられました</source>
        <translation>it was rewritten while it was read</translation>
    </message>
    <message>
        <source>読み込めません</source>
        <translation>cannot be read</translation>
    </message>
    <message>
        <source>書き込めません</source>
        <translation>cannot be written</translation>
    </message>
    <message>
        <source>内容が壊れています</source>
        <translation>the content is damaged</translation>
    </message>
    <message>
        <source>変更内容 - </source>
        <translation>Changes - </translation>
    </message>
    <message>
        <source>エディタで開く(&amp;E)</source>
        <translation>Open in the &amp;editor</translation>
    </message>
    <message>
        <source>元に戻す(&amp;U)</source>
        <translation>&amp;Undo</translation>
    </message>
    <message>
        <source>閉じる(&amp;C)</source>
        <translation>&amp;Close</translation>
    </message>
    <message>
        <source>行ごとの変更</source>
        <translation>Changes line by line</translation>
    </message>
    <message>
        <source>変更 %1 / %2</source>
        <translation>Change %1 of %2</translation>
    </message>
    <message>
        <source>変更 %1 か所</source>
        <translation>Changes: %1</translation>
    </message>
    <message>
        <source>開始時</source>
        <translation>At the start</translation>
    </message>
    <message>
        <source>現在</source>
        <translation>Now</translation>
    </message>
    <message>
        <source>内容</source>
        <translation>Text</translation>
    </message>
    <message>
        <source>内容は開始時と同じです。変わったのは日時だけです。</source>
        <translation>The content is what it was at the start; only the time changed.</translation>
    </message>
    <message>
        <source>変わったのは改行コードだけです。</source>
        <translation>Only the line ends changed.</translation>
    </message>
    <message>
        <source>改行コードも変わりました。</source>
        <translation>The line ends changed too.</translation>
    </message>
    <message>
        <source>改行コード: </source>
        <translation>Line ends: </translation>
    </message>
    <message>
        <source> → </source>
        <translation> → </translation>
    </message>
    <message>
        <source>最後の行に改行が付きました。</source>
        <translation>The last line gained its line end.</translation>
    </message>
    <message>
        <source>最後の行の改行がなくなりました。</source>
        <translation>The last line lost its line end.</translation>
    </message>
    <message>
        <source>なし</source>
        <translation>none</translation>
    </message>
    <message>
        <source>混在</source>
        <translation>mixed</translation>
    </message>
    <message>
        <source>改行コードだけが変わった行: </source>
        <translation>Lines whose line end alone changed: </translation>
    </message>
    <message>
        <source> ほか </source>
        <translation> and </translation>
    </message>
    <message>
        <source> 行</source>
        <translation> more</translation>
    </message>
    <message>
        <source>文字コード: </source>
        <translation>Encoding: </translation>
    </message>
    <message>
        <source>開始時の文字コード(&amp;S):</source>
        <translation>Encoding at the &amp;start:</translation>
    </message>
    <message>
        <source>現在の文字コード(&amp;N):</source>
        <translation>Encoding &amp;now:</translation>
    </message>
    <message>
        <source>シフトJIS</source>
        <translation>Shift JIS</translation>
    </message>
    <message>
        <source>UTF-8</source>
        <translation>UTF-8</translation>
    </message>
    <message>
        <source>テキストではないため、行ごとには比較できません。</source>
        <translation>Not text, so not compared line by line.</translation>
    </message>
    <message>
        <source>開始時のサイズ: </source>
        <translation>Size at the start: </translation>
    </message>
    <message>
        <source>現在のサイズ: </source>
        <translation>Size now: </translation>
    </message>
    <message>
        <source>最初に違うバイトの位置: </source>
        <translation>Offset of the first differing byte: </translation>
    </message>
    <message>
        <source>ファイルが大きすぎるため、行ごとには比較できません。</source>
        <translation>Too large to be compared line by line.</translation>
    </message>
    <message>
        <source>開始時の一覧を作った後、内容を保存するまでの間にファイルの日時が変わりました。保存した内容は一覧の時点のものと違うことがあります。</source>
        <translation>The file&apos;s time changed between the listing and its copy; the copy may differ from the listed state.</translation>
    </message>
    <message>
        <source>開始時の内容は保存されていません。</source>
        <translation>The content at the start was not kept,</translation>
    </message>
    <message>
        <source>ファイルが 1 つあたりの上限 (</source>
        <translation>because the file was larger than the per-file limit (</translation>
    </message>
    <message>
        <source> バイト) より大きかったためです。</source>
        <translation> bytes).</translation>
    </message>
    <message>
        <source> 個のファイルはコピーの上限を超えています</source>
        <translation> file(s) over the per-file copy limit</translation>
    </message>
    <message>
        <source>監視 1 回あたりの上限 (</source>
        <translation>because the run&apos;s limit (</translation>
    </message>
    <message>
        <source> バイト、</source>
        <translation> bytes, </translation>
    </message>
    <message>
        <source> ファイル) に達していたためです。</source>
        <translation> files) was reached.</translation>
    </message>
    <message>
        <source>開始時に「変更内容を保存」が切られていたためです。</source>
        <translation>because keeping the content was switched off at the start.</translation>
    </message>
    <message>
        <source>開始時にファイルを読めなかったためです: </source>
        <translation>because the file could not be read at the start: </translation>
    </message>
    <message>
        <source>監視するツリーの外にあるファイルへのリンクで、その内容は読まないためです。</source>
        <translation>because it is a link to a file outside the watched tree, whose content is never read.</translation>
    </message>
    <message>
        <source>開始時に保存先へ書き込めなかったためです: </source>
        <translation>because the store could not be written at the start: </translation>
    </message>
    <message>
        <source>保存した開始時の内容が壊れているため、表示できません:</source>
        <translation>The kept content is damaged and is not shown:</translation>
    </message>
    <message>
        <source>ファイルは現在ありません。</source>
        <translation>The file is gone.</translation>
    </message>
    <message>
        <source>現在のファイルを読めません:</source>
        <translation>The file cannot be read now:</translation>
    </message>
    <message>
        <source>内容 - </source>
        <translation>Content - </translation>
    </message>
    <message>
        <source>開始時にはなかったファイルです。すべての行を追加された行として表示します。</source>
        <translation>The file was not there at the start: every line is shown as added.</translation>
    </message>
    <message>
        <source>空のファイルです。</source>
        <translation>The file is empty.</translation>
    </message>
    <message>
        <source>テキストではないため、内容は表示できません。</source>
        <translation>The file is not text: its content cannot be shown.</translation>
    </message>
    <message>
        <source>ファイルが大きすぎるため、内容は表示できません。</source>
        <translation>The file is too large for its content to be shown.</translation>
    </message>
    <message>
        <source>シンボリックリンクのため、表示しません。リンクの先のファイルは開きません。</source>
        <translation>It is a symbolic link, and is not shown: the file it leads to is never opened.</translation>
    </message>
    <message>
        <source>このファイルは中止の後に変更されています。現在の内容を表示します。</source>
        <translation>The file has changed since the stop: it is shown as it is now.</translation>
    </message>
    <message>
        <source>  |  </source>
        <translation>  |  </translation>
    </message>
    <message>
        <source>探した場所 (このコンピュータ): </source>
        <translation>Looked in (this computer): </translation>
    </message>
    <message>
        <source>探した場所はありません: </source>
        <translation>Looked nowhere: </translation>
    </message>
    <message>
        <source>初めて使うとき</source>
        <translation>First use</translation>
    </message>
    <message>
        <source>行の操作</source>
        <translation>Row actions</translation>
    </message>
    <message>
        <source>Wine が起動するたびに変わる</source>
        <translation>Changes whenever Wine starts</translation>
    </message>
    <message>
        <source>Wine が起動するたびに書き換える行 (キーの日時と #time=) を表示していません: </source>
        <translation>Lines Wine rewrites whenever it starts (keys&apos; stamps and #time=) are not shown: </translation>
    </message>
    <message>
        <source>除外したファイルを表示(&amp;V)...</source>
        <translation>&amp;View excluded files...</translation>
    </message>
    <message>
        <source>除外したファイル</source>
        <translation>Excluded files</translation>
    </message>
    <message>
        <source>ファイル</source>
        <translation>File</translation>
    </message>
    <message>
        <source>除外した規則</source>
        <translation>Excluded by</translation>
    </message>
    <message>
        <source>除外したファイル: </source>
        <translation>Files excluded: </translation>
    </message>
    <message>
        <source>、読まなかったディレクトリ: </source>
        <translation>, directories not read: </translation>
    </message>
    <message>
        <source>レジストリも監視(&amp;Y)</source>
        <translation>Watch the registr&amp;y too</translation>
    </message>
    <message>
        <source>レジストリの変更(&amp;G)...</source>
        <translation>Re&amp;gistry changes...</translation>
    </message>
    <message>
        <source>レジストリの変更: </source>
        <translation>Registry changes: </translation>
    </message>
    <message>
        <source> キー</source>
        <translation> keys</translation>
    </message>
    <message>
        <source>、キーごとに比較できなかったファイル: </source>
        <translation>, files not compared key by key: </translation>
    </message>
    <message>
        <source>レジストリの変更</source>
        <translation>Registry changes</translation>
    </message>
    <message>
        <source>時刻の記録だけが変わりました</source>
        <translation>Only the recorded times changed</translation>
    </message>
    <message>
        <source>レジストリに変更はありません</source>
        <translation>The registry has no changes</translation>
    </message>
    <message>
        <source>行の差分で表示(&amp;L)</source>
        <translation>Show as a &amp;line diff</translation>
    </message>
    <message>
        <source>書き出す(&amp;E)...</source>
        <translation>&amp;Export...</translation>
    </message>
    <message>
        <source>レジストリの変更を書き出す</source>
        <translation>Export the registry changes</translation>
    </message>
    <message>
        <source>登録ファイル (*.reg)</source>
        <translation>Registration files (*.reg)</translation>
    </message>
    <message>
        <source>書き出せませんでした:</source>
        <translation>Could not be written:</translation>
    </message>
    <message>
        <source>.reg ファイルに書けない変更 (キーの種類やリンク、読めない値) を除きました: </source>
        <translation>Changes a .reg file cannot hold (key classes, links, values that could not be read) were left out: </translation>
    </message>
    <message>
        <source>種類</source>
        <translation>Change</translation>
    </message>
    <message>
        <source>キー</source>
        <translation>Key</translation>
    </message>
    <message>
        <source>値の名前</source>
        <translation>Value name</translation>
    </message>
    <message>
        <source>型</source>
        <translation>Type</translation>
    </message>
    <message>
        <source>変更前</source>
        <translation>Before</translation>
    </message>
    <message>
        <source>変更後</source>
        <translation>After</translation>
    </message>
    <message>
        <source>(既定)</source>
        <translation>(Default)</translation>
    </message>
    <message>
        <source>キーの追加</source>
        <translation>Key added</translation>
    </message>
    <message>
        <source>キーの削除</source>
        <translation>Key removed</translation>
    </message>
    <message>
        <source>値の追加</source>
        <translation>Value added</translation>
    </message>
    <message>
        <source>値の削除</source>
        <translation>Value removed</translation>
    </message>
    <message>
        <source>値の変更</source>
        <translation>Value changed</translation>
    </message>
    <message>
        <source>キーごとには比較できないため、行の差分で表示します: </source>
        <translation>Shown as a line diff, since it cannot be compared key by key: </translation>
    </message>
    <message>
        <source>開始時のファイルは</source>
        <translation>the file at the start </translation>
    </message>
    <message>
        <source>今のファイルは</source>
        <translation>the file now </translation>
    </message>
    <message>
        <source>先頭が WINE REGISTRY Version 2 ではありません</source>
        <translation>does not begin with WINE REGISTRY Version 2</translation>
    </message>
    <message>
        <source>途中で切れています</source>
        <translation>is cut short</translation>
    </message>
    <message>
        <source>キーの行が ] で閉じていません</source>
        <translation>has a key line without its closing ]</translation>
    </message>
    <message>
        <source>値の行を読めません</source>
        <translation>has a value line that cannot be read</translation>
    </message>
    <message>
        <source>\x の後に 16 進の数字がありません</source>
        <translation>has a \x without a hexadecimal digit</translation>
    </message>
    <message>
        <source>レジストリファイルとしては大きすぎます</source>
        <translation>is too large for a registry file</translation>
    </message>
    <message>
        <source> (</source>
        <translation> (line </translation>
    </message>
    <message>
        <source> 行目)</source>
        <translation>)</translation>
    </message>
    <message>
        <source>このプレフィックスの wineserver が動いています。動いている間にレジストリファイルを元に戻しても、wineserver が終わるときにレジストリを書き戻し、元に戻した内容は失われます。</source>
        <translation>The wineserver of this prefix is running. A registry file put back while it runs is overwritten when the wineserver ends and writes its registry back.</translation>
    </message>
    <message>
        <source>プレフィックス: </source>
        <translation>Prefix: </translation>
    </message>
    <message>
        <source>終わるのを待つ(&amp;W)</source>
        <translation>&amp;Wait for it to end</translation>
    </message>
    <message>
        <source>終了させる(&amp;K)</source>
        <translation>&amp;End it</translation>
    </message>
    <message>
        <source>キャンセル</source>
        <translation>Cancel</translation>
    </message>
    <message>
        <source>wineserver が終わらないため、元に戻しませんでした。</source>
        <translation>The wineserver did not end, so nothing was put back.</translation>
    </message>
    <message>
        <source>レジストリファイルを元に戻す</source>
        <translation>Put back a registry file</translation>
    </message>
    <message>
        <source>較正(&amp;M)...</source>
        <translation>&amp;Measure the noise (calibrate)...</translation>
    </message>
    <message>
        <source>較正</source>
        <translation>Calibration</translation>
    </message>
    <message>
        <source>ドライブが Wine の環境のものではないため、何もしないで待ちます。待つ秒数:</source>
        <translation>The drives are not those of a Wine prefix, so the calibration waits doing nothing. Seconds to wait:</translation>
    </message>
    <message>
        <source>Wine を起動して何もせずに終了させ、wineserver の終了を待っています...</source>
        <translation>Starting Wine to do nothing and waiting for its wineserver to end...</translation>
    </message>
    <message>
        <source>何もしないで待っています...</source>
        <translation>Waiting, doing nothing...</translation>
    </message>
    <message>
        <source>較正をやめる(&amp;S)</source>
        <translation>&amp;Stop calibrating</translation>
    </message>
    <message>
        <source>何もしていない間に変わったファイルです。チェックした項目を除外リスト (exclude.txt) の次の見出しの下に加えます: </source>
        <translation>These files changed while nothing was done. The ticked items are added to the exclude list (exclude.txt) under the heading: </translation>
    </message>
    <message>
        <source>除外する項目</source>
        <translation>Exclude</translation>
    </message>
    <message>
        <source>行数</source>
        <translation>Rows</translation>
    </message>
    <message>
        <source>除外リストに加える(&amp;A)</source>
        <translation>&amp;Add to the exclude list</translation>
    </message>
    <message>
        <source>較正の間に変わったファイルはありませんでした。除外を加える必要はありません。</source>
        <translation>No file changed during the calibration. No exclude needs to be added.</translation>
    </message>
    <message>
        <source>較正をやめました。除外は加えていません。</source>
        <translation>The calibration was stopped. No exclude was added.</translation>
    </message>
    <message>
        <source>較正を終えられませんでした。除外は加えていません。</source>
        <translation>The calibration could not be finished. No exclude was added.</translation>
    </message>
    <message>
        <source>較正のための Wine を起動できませんでした:</source>
        <translation>Wine could not be started for the calibration:</translation>
    </message>
    <message>
        <source>較正の報告を保存できませんでした: </source>
        <translation>The calibration&apos;s report could not be saved: </translation>
    </message>
    <message>
        <source>除外リストを保存できませんでした:</source>
        <translation>The exclude list could not be saved:</translation>
    </message>
</context>
<context>
    <name>tolmi::TreeTexts</name>
    <message>
        <source>検索パターンの項目に誤りがあります: </source>
        <translation>The search pattern has a bad item: </translation>
    </message>
    <message>
        <source>「&quot;」が閉じていません</source>
        <translation>the &quot; is not closed</translation>
    </message>
    <message>
        <source>「**」は \ と \ の間にそれだけで書いてください</source>
        <translation>write ** alone between two \</translation>
    </message>
    <message>
        <source>ファイル名に使えない文字が含まれています</source>
        <translation>it holds a character that a file name cannot hold</translation>
    </message>
    <message>
        <source>「!」の後に除外する名前がありません</source>
        <translation>no name to exclude after the !</translation>
    </message>
    <message>
        <source>除外する場所が、どの検索対象の下にもありません</source>
        <translation>the place to exclude lies below none of the places searched</translation>
    </message>
    <message>
        <source>除外だけで、検索する対象がありません</source>
        <translation>there are only excludes, nothing to search</translation>
    </message>
    <message>
        <source>検索するディレクトリがありません: </source>
        <translation>the directory to search is not there: </translation>
    </message>
    <message>
        <source>既定の除外: </source>
        <translation>Built-in exclude: </translation>
    </message>
    <message>
        <source>パターン: </source>
        <translation>Pattern: </translation>
    </message>
    <message>
        <source>この検索パターンは 79 バイトを超えています。今回の監視には全体を使いますが、履歴からは 79 バイトで切れた形で戻ります。</source>
        <translation>This search pattern is longer than 79 bytes. This run uses all of it, but the history will give it back cut at 79 bytes.</translation>
    </message>
</context>
</TS>
