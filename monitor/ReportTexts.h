#pragma once

#include <string>

namespace tolmi {

// The fixed texts of a report handed on (a page, a comparison, its warnings), each written
// once here, as CP932, converted once at first use.
struct ReportTexts {
    std::string pageTitle = J("トルミ - 監視の報告");
    std::string comparisonTitle = J("トルミ - 実行の比較");
    std::string started = J("監視開始時刻: ");
    std::string stopped = J("監視中止時刻: ");
    std::string directory = J("ディレクトリ: ");
    std::string columnKind = J("種類");
    std::string columnName = J("ファイル名");
    std::string columnTime = J("日時");
    std::string columnHostPath = J("ホストのパス");
    std::string columnTags = J("備考");
    std::string columnCode = J("比較");
    std::string tagDone = J("処理済み");  // the file was deleted or put back since the stop
    std::string tagContent = J("内容のみ変更");
    std::string tagSubstitute = J("名前に代替文字あり");
    std::string startupFiles = J("起動ファイルの変更");
    std::string contentChanges = J("内容の変更");
    std::string excludes = J("除外の一覧");
    std::string excluded = J("除外したファイル");
    std::string unreadable = J("読めなかった項目");
    std::string incomplete = J("一覧は不完全です: ");
    std::string noDifference = J("2 つの実行に違いはありません。");
    std::string runA = J("実行 A: ");
    std::string runB = J("実行 B: ");
    std::string compareRefused = J("ディレクトリが違うため、2 つの実行は比較できません。");
    std::string fieldsDiffer =
        J("対象ファイルのパターンが違います。一方の実行にしかないファイルは、もう一方では"
          "対象外だった可能性があります。");
    std::string excludesDiffer =
        J("除外の一覧が違います。一方の実行にしかないファイルは、もう一方では除外されていた"
          "可能性があります。");
    std::string excludeCandidates = J("両方に出た更新 (除外候補)");

  private:
    // The source holds the texts as UTF-8 for readability; the program works with CP932.
    static std::string J(const char* utf8);
};

const ReportTexts& RT();

}  // namespace tolmi
