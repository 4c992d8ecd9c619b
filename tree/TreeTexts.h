#pragma once

#include <string>

#include "platform/TextTranslator.h"

namespace tolmi {

// Every fixed Japanese text of the tree scope, each written once here, CP932, built once.
struct TreeTexts {
  public:
    // Built through `translate`; without one every text is the Japanese one.
    explicit TreeTexts(TextTranslator translate = nullptr) : translate_(translate) {}

  private:
    // First, so that it is set before any text below is built through it.
    TextTranslator translate_;

  public:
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
    // The translation tools read every J("...") of this table as a text to translate.
    std::string J(const char* utf8) const;
};

// The texts in the language the windows speak.
const TreeTexts& TT();
// Builds the shown texts again through `translate` (nullptr: Japanese). Only the thread of
// the windows calls it, while no other thread reads the texts.
void TranslateTreeTexts(TextTranslator translate);
// The name the translations give this table's texts.
inline constexpr const char* kTreeTextsTable = "tolmi::TreeTexts";

}  // namespace tolmi
