#include "tree/TreeTexts.h"

#include "platform/Text.h"

namespace tolmi {

namespace {

// The source holds the texts as UTF-8 for readability; the program works with CP932.
std::string J(const char* utf8) {
    return text::FromUtf8(utf8);
}

TreeTexts Build() {
    TreeTexts t;
    t.badItem = J("検索パターンの項目に誤りがあります: ");
    t.unmatchedQuote = J("「\"」が閉じていません");
    t.starStarNotAlone = J("「**」は \\ と \\ の間にそれだけで書いてください");
    t.badName = J("ファイル名に使えない文字が含まれています");
    t.emptyExclude = J("「!」の後に除外する名前がありません");
    t.excludeOutside = J("除外する場所が、どの検索対象の下にもありません");
    t.onlyExcludes = J("除外だけで、検索する対象がありません");
    t.baseMissing = J("検索するディレクトリがありません: ");
    t.ruleBuiltIn = J("既定の除外: ");
    t.ruleFile = "exclude.txt: ";
    t.ruleField = J("パターン: ");
    t.longField = J("この検索パターンは 79 バイトを超えています。今回の監視には全体を使いますが、"
                    "履歴からは 79 バイトで切れた形で戻ります。");
    return t;
}

}  // namespace

const TreeTexts& TT() {
    static const TreeTexts texts = Build();
    return texts;
}

}  // namespace tolmi
