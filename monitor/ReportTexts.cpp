#include "monitor/ReportTexts.h"

#include "platform/Text.h"

namespace tolmi {

namespace {

// The source holds the texts as UTF-8 for readability; the program works with CP932.
std::string J(const char* utf8) {
    return text::FromUtf8(utf8);
}

ReportTexts Build() {
    ReportTexts t;
    t.pageTitle = J("トルミ - 監視の報告");
    t.comparisonTitle = J("トルミ - 実行の比較");
    t.started = J("監視開始時刻: ");
    t.stopped = J("監視中止時刻: ");
    t.directory = J("ディレクトリ: ");
    t.columnKind = J("種類");
    t.columnName = J("ファイル名");
    t.columnTime = J("日時");
    t.columnHostPath = J("ホストのパス");
    t.columnTags = J("備考");
    t.columnCode = J("比較");
    t.tagDone = J("処理済み");
    t.tagContent = J("内容のみ変更");
    t.tagSubstitute = J("名前に代替文字あり");
    t.startupFiles = J("起動ファイルの変更");
    t.contentChanges = J("内容の変更");
    t.excludes = J("除外の一覧");
    t.excluded = J("除外したファイル");
    t.unreadable = J("読めなかった項目");
    t.incomplete = J("一覧は不完全です: ");
    t.noDifference = J("2 つの実行に違いはありません。");
    t.runA = J("実行 A: ");
    t.runB = J("実行 B: ");
    t.compareRefused = J("ディレクトリが違うため、2 つの実行は比較できません。");
    t.fieldsDiffer =
        J("対象ファイルのパターンが違います。一方の実行にしかないファイルは、もう一方では"
          "対象外だった可能性があります。");
    t.excludesDiffer =
        J("除外の一覧が違います。一方の実行にしかないファイルは、もう一方では除外されていた"
          "可能性があります。");
    t.excludeCandidates = J("両方に出た更新 (除外候補)");
    t.nameNotExact = J("名前の一部の文字は、シフトJIS にないため ? で示しています。");
    return t;
}

}  // namespace

const ReportTexts& RT() {
    static const ReportTexts texts = Build();
    return texts;
}

}  // namespace tolmi
