#pragma once

#include <string>

namespace tolmi {

// Every fixed Japanese text of the tree scope, each written once here, CP932, built once.
struct TreeTexts {
    using Text = std::string;

    // The bad-input box: the head, then the item, then what is wrong with it.
    Text badItem = J("検索パターンの項目に誤りがあります: ");
    Text unmatchedQuote = J("「\"」が閉じていません");
    Text starStarNotAlone = J("「**」は \\ と \\ の間にそれだけで書いてください");
    Text badName = J("ファイル名に使えない文字が含まれています");
    Text emptyExclude = J("「!」の後に除外する名前がありません");
    Text excludeOutside = J("除外する場所が、どの検索対象の下にもありません");
    Text onlyExcludes = J("除外だけで、検索する対象がありません");
    Text baseMissing = J("検索するディレクトリがありません: ");  // followed by why

    // Where an exclude came from, in the list of what the excludes removed.
    Text ruleBuiltIn = J("既定の除外: ");
    Text ruleFile = "exclude.txt: ";
    Text ruleField = J("パターン: ");

    // A field longer than the history keeps: used whole, given back cut.
    Text longField =
        J("この検索パターンは 79 バイトを超えています。今回の監視には全体を使いますが、"
          "履歴からは 79 バイトで切れた形で戻ります。");

  private:
    // The source holds the texts as UTF-8 for readability; the program works with CP932.
    static std::string J(const char* utf8);
};

const TreeTexts& TT();

}  // namespace tolmi
