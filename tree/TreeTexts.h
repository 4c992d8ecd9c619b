#pragma once

#include <string>

namespace tolmi {

// Every fixed Japanese text of the tree scope, CP932, built once.
struct TreeTexts {
    // The bad-input box: the head, then the item, then what is wrong with it.
    std::string badItem;         // "検索パターンの項目に誤りがあります: "
    std::string unmatchedQuote;  // 「"」が閉じていません
    std::string starStarNotAlone;  // 「**」は \ と \ の間にそれだけで書いてください
    std::string badName;           // ファイル名に使えない文字が含まれています
    std::string emptyExclude;      // 「!」の後に除外する名前がありません
    std::string excludeOutside;  // 除外する場所が、どの検索対象の下にもありません
    std::string onlyExcludes;  // 除外だけで、検索する対象がありません
    std::string baseMissing;  // "検索するディレクトリがありません: " (followed by why)

    // Where an exclude came from, in the list of what the excludes removed.
    std::string ruleBuiltIn;  // "既定の除外: "
    std::string ruleFile;     // "exclude.txt: "
    std::string ruleField;    // "パターン: "

    // A field longer than the history keeps: used whole, given back cut.
    std::string longField;  // "この検索パターンは 79 バイトを超えています。..."
};

const TreeTexts& TT();

}  // namespace tolmi
