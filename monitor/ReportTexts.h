#pragma once

#include <string>

namespace tolmi {

// The fixed texts of a report handed on (a page, a comparison, its warnings), as CP932,
// converted once at first use.
struct ReportTexts {
    std::string pageTitle;        // トルミ - 監視の報告
    std::string comparisonTitle;  // トルミ - 実行の比較
    std::string started;          // 監視開始時刻:
    std::string stopped;          // 監視中止時刻:
    std::string directory;        // ディレクトリ:
    std::string columnKind;       // 種類
    std::string columnName;       // ファイル名
    std::string columnTime;       // 日時
    std::string columnHostPath;   // ホストのパス
    std::string columnTags;       // 備考
    std::string columnCode;       // 比較
    std::string tagDone;          // 処理済み (deleted or put back)
    std::string tagContent;       // 内容のみ変更
    std::string tagSubstitute;    // 名前に代替文字あり
    std::string startupFiles;     // 起動ファイルの変更
    std::string contentChanges;   // 内容の変更
    std::string excludes;         // 除外の一覧
    std::string excluded;         // 除外したファイル
    std::string unreadable;       // 読めなかった項目
    std::string incomplete;       // 一覧は不完全です:
    std::string noDifference;     // 2 つの実行に違いはありません
    std::string runA;             // "実行 A: "
    std::string runB;             // "実行 B: "
    std::string compareRefused;   // ディレクトリが違うため、2 つの実行は比較できません。
    std::string fieldsDiffer;     // 対象ファイルのパターンが違います。…
    std::string excludesDiffer;   // 除外の一覧が違います。…
    std::string excludeCandidates;  // 両方に出た更新 (除外候補)
    std::string nameNotExact;     // a note under a name shown with substitutes
};

const ReportTexts& RT();

}  // namespace tolmi
