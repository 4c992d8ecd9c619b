/*
 * Renders report pages with ReportHtml and ComparisonHtml from one small fixture and checks what a
 * reader of the page gets. Parse reads a page strictly as XML and folds it into a Page, whose
 * table rows are kept by class as cells joined with "|", so that a test can compare a whole row as
 * one string. ExpectInert then holds each of those pages to a short list of allowed attributes and
 * no active elements. Contents and the comparison test pick rows by their index in Report, so the
 * order of the rows there must not change alone. The last test reads the page again with Python's
 * HTML parser.
 */
#include <gtest/gtest.h>

#include <QString>
#include <QXmlStreamReader>
#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "monitor/ReportComparison.h"
#include "monitor/RunReport.h"
#include "monitor/Texts.h"
#include "platform/Text.h"
#include "store/ReportHtml.h"
#include "tests/Japanese.h"
#include "tests/TempDir.h"

namespace tolmi {
namespace {

using testing::J;
using testing::TempDir;

// What a page holds once parsed: its elements, its attributes, its text, and the cells of the
// rows of each class.
struct Page {
    // Empty when the parser came to the end without an error.
    std::string error;
    // A multiset, so that tests can count an element and not only find it.
    std::multiset<std::string> elements;
    std::set<std::string> attributes;
    std::string text;
    std::map<std::string, std::vector<std::string>> rowsByClass;  // the row's cells, joined by |
};

// Cells are joined as they open: every td but the first of its row puts a "|" before its text, so
// an empty cell still shows, as in "2||-|load=". Text inside nested elements, such as mark, runs
// into the cell around it.
Page Parse(const std::string& html) {
    Page page;
    QXmlStreamReader xml(QString::fromUtf8(html.data(), static_cast<qsizetype>(html.size())));
    std::string rowClass;
    std::string row;
    bool inRow = false;
    int cells = 0;
    // A malformed page also ends the loop, since atEnd is true after an error; the Page then holds
    // only what came before it.
    while (!xml.atEnd()) {
        xml.readNext();
        if (xml.isStartElement()) {
            const std::string name = xml.name().toString().toStdString();
            page.elements.insert(name);
            for (const QXmlStreamAttribute& a : xml.attributes()) {
                page.attributes.insert(a.name().toString().toStdString());
            }
            if (name == "tr") {
                inRow = true;
                // The whole attribute value is the key, and a row without a class goes under the
                // empty string.
                rowClass = xml.attributes().value("class").toString().toStdString();
                row.clear();
                cells = 0;
            } else if (name == "td" && inRow && cells++ > 0) {
                row += "|";
            }
        } else if (xml.isEndElement() && xml.name() == QStringLiteral("tr")) {
            page.rowsByClass[rowClass].push_back(row);
            inRow = false;
        } else if (xml.isCharacters()) {
            // Entities are already resolved here: "&lt;script&gt;" in the page arrives as
            // "<script>".
            const std::string t = xml.text().toString().toStdString();
            page.text += t;
            if (inRow) row += t;
        }
    }
    if (xml.hasError()) page.error = xml.errorString().toStdString();
    return page;
}

// Nothing that runs, loads or sends anything: no such element, no such attribute.
void ExpectInert(const Page& page, const std::string& html) {
    // The counts below speak for the whole page only if parsing reached its end.
    EXPECT_EQ(page.error, "");
    for (const char* e : {"script", "iframe", "object", "embed", "link", "img", "base", "form",
                          "frame", "svg", "math", "audio", "video", "source"}) {
        EXPECT_EQ(page.elements.count(e), 0u) << e;
    }
    // A list of what is allowed, so event handlers, style, src and href fail without being named.
    for (const std::string& a : page.attributes) {
        EXPECT_TRUE(a == "class" || a == "lang" || a == "charset") << a;
    }
    // The raw source is searched as well. The fixture has names holding "<script>", so a single
    // one written without escaping is found here. The cast to unsigned char matters because
    // std::tolower is undefined for negative values, and the page holds UTF-8 bytes above 0x7F.
    std::string lower = html;
    std::transform(lower.begin(), lower.end(), lower.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    EXPECT_EQ(lower.find("<script"), std::string::npos);
    EXPECT_EQ(lower.find("javascript:"), std::string::npos);
    EXPECT_EQ(lower.find("url("), std::string::npos);
    EXPECT_EQ(lower.find("@import"), std::string::npos);
}

// The default of 1,000,000,000 seconds is 2001-09-09 10:46:40 at UTC+9, which is the fixed time
// text; another value for seconds changes mtimeNs alone. In nanoseconds it is 10^18, which still
// fits in 64 signed bits.
ReportRow Row(RowKind kind, const std::string& name, const std::string& hostPath,
              std::int64_t seconds = 1'000'000'000) {
    ReportRow r;
    r.kind = kind;
    r.name = name;
    r.time = "01/09/09 10:46:40";
    r.mtimeNs = seconds * 1'000'000'000;
    r.hostPath = hostPath;
    r.text = name;
    return r;
}

RunReport Report() {
    RunReport r;
    r.field = "c:\\windows\\*.*";
    r.dirPart = "c:\\windows\\";
    r.hostDir = "/w";
    r.startTime = "03/01(Fri) 09:00";
    r.stopTime = "03/01(Fri) 09:10";
    // In the report's descending byte order of name.
    r.rows = {Row(RowKind::Deleted, "\x85\x40.ini", "/w/\x85\x40.ini"),
              Row(RowKind::Added, "t?b.ini", "/w/t\tb\x01.ini"),
              Row(RowKind::Updated, "data.bin", "/w/data.bin"),
              Row(RowKind::Updated, "a&b.ini", "/w/a&b.ini"),
              Row(RowKind::Added, "<script>.ini", "/w/<script>.ini")};
    // The "?" in this row's name stands where its host path has a tab, so the page has to add its
    // note on substituted characters.
    r.rows[1].exactName = false;
    r.sysfiles = {{"c:\\windows\\win.ini", 12, {}}};
    // Written raw, this would close a cell and open a script element.
    r.unreadable = {"</td><script>x: EACCES"};
    r.incomplete = {"EIO"};
    return r;
}

// Only rows 2 (data.bin) and 3 (a&b.ini) have contents. In row 3 the second of three lines
// changes, which gives one removed, one inserted and two unchanged diff rows.
RowContentsOf Contents() {
    return [](std::size_t row) {
        RowContents c;
        if (row == 3) {
            c.before = "[windows]\r\nload=\r\nrun=<old>\r\n";
            c.after = "[windows]\r\nload=x.exe & y\r\nrun=<old>\r\n";
        } else if (row == 2) {
            // The length is given because a string built from the literal alone would end at the
            // NUL.
            c.before = std::string("\0\1", 2);
            c.after = std::string("\0\2", 2);
        }
        return c;
    };
}

TEST(ReportHtmlTest, ThePageParsesHoldsNoScriptAndShowsEveryNameAsText) {
    const std::string html = ReportHtml(Report(), Contents());
    const Page page = Parse(html);
    ExpectInert(page, html);
    EXPECT_EQ(page.elements.count("html"), 1u);
    EXPECT_EQ(page.elements.count("style"), 1u);

    const std::vector<std::string>& added = page.rowsByClass.at("added");
    ASSERT_EQ(added.size(), 2u);
    // "追加" takes 6 bytes in UTF-8, so the first "|" is at index 6 and a search from 7 finds the
    // second one; the substring is the first two cells.
    EXPECT_EQ(added[1].substr(0, added[1].find("|", 7)), "追加|<script>.ini");
    EXPECT_NE(added[1].find("|/w/<script>.ini|"), std::string::npos) << added[1];
    // A tab and a control byte of a host name are shown, not obeyed.
    EXPECT_NE(added[0].find("|/w/t\\x09b\\x01.ini|"), std::string::npos) << added[0];
    EXPECT_NE(added[0].find("名前に代替文字あり"), std::string::npos) << added[0];
    const std::vector<std::string>& deleted = page.rowsByClass.at("deleted");
    ASSERT_EQ(deleted.size(), 1u);
    // A CP932 name without a Unicode form, and a host name that is not UTF-8.
    EXPECT_NE(deleted[0].find("|\xEF\xBF\xBD.ini|"), std::string::npos) << deleted[0];
    // The same two bytes come out differently: as a CP932 name the pair becomes one U+FFFD, while
    // in the host path only 0x85 is escaped and 0x40 stays "@".
    EXPECT_NE(deleted[0].find("|/w/\\x85@.ini|"), std::string::npos) << deleted[0];
    EXPECT_EQ(page.rowsByClass.at("updated").size(), 2u);

    // Finding the markup in the parsed text shows that it was escaped; as real tags it would not
    // be text.
    EXPECT_NE(page.text.find("</td><script>x: EACCES"), std::string::npos);
    EXPECT_NE(page.text.find("c:\\windows\\win.ini の 12行以降で変更箇所を検出しました。"),
              std::string::npos);

    // The diff of the updated text file, from its contents; the binary file gets the diff
    // window's notes instead.
    const std::vector<std::string>& removed = page.rowsByClass.at("rm");
    const std::vector<std::string>& inserted = page.rowsByClass.at("add");
    ASSERT_EQ(removed.size(), 1u);
    ASSERT_EQ(inserted.size(), 1u);
    // The cells are old line number, new line number, sign and text; a removed line has no new
    // number and an inserted one no old number.
    EXPECT_EQ(removed[0], "2||-|load=");
    EXPECT_EQ(inserted[0], "|2|+|load=x.exe & y");
    EXPECT_EQ(page.rowsByClass.at("same").size(), 2u);
    // What changed inside the line is marked, as in the diff window.
    EXPECT_NE(html.find("load=<mark>x.exe &amp; y</mark>"), std::string::npos) << html;
    EXPECT_NE(page.text.find(text::ToUtf8(T().diffBinary)), std::string::npos);
}

// The unreadable and incomplete entries stay in the report, so the message has to appear in spite
// of them.
TEST(ReportHtmlTest, ARunWithoutChangesSaysSo) {
    RunReport r = Report();
    r.rows.clear();
    r.sysfiles.clear();
    const std::string html = ReportHtml(r, {});
    const Page page = Parse(html);
    ExpectInert(page, html);
    EXPECT_NE(page.text.find("変更はありません"), std::string::npos);
}

TEST(ReportHtmlTest, TheComparisonPageMarksEveryLineAndDiffsTheTwoAfterStates) {
    RunReport a = Report();
    RunReport b = Report();
    // One second later with the kind unchanged, so only the time tells the two rows apart.
    b.rows[3].mtimeNs += 1'000'000'000;  // a&b.ini: "~"
    b.rows.pop_back();                   // <script>.ini: only in A
    const ReportComparison cmp = ReportComparison::Of(a, b);
    // The index counts within each run's own rows; a&b.ini is row 3 in both, as only the row after
    // it was taken from B. Just the after-contents are filled in, being what this page compares.
    RowContentsOf ca = [](std::size_t row) {
        RowContents c;
        if (row == 3) c.after = "k=1\n";
        return c;
    };
    RowContentsOf cb = [](std::size_t row) {
        RowContents c;
        if (row == 3) c.after = "k=2\n";
        return c;
    };
    const std::string html = ComparisonHtml(cmp, a, b, ca, cb);
    const Page page = Parse(html);
    ExpectInert(page, html);
    ASSERT_EQ(page.rowsByClass.at("code-lt").size(), 1u);
    EXPECT_EQ(page.rowsByClass.at("code-lt")[0].substr(0, 1), "<");
    EXPECT_NE(page.rowsByClass.at("code-lt")[0].find("<script>.ini"), std::string::npos);
    ASSERT_EQ(page.rowsByClass.at("code-tilde").size(), 1u);
    EXPECT_EQ(page.rowsByClass.at("code-tilde")[0].substr(0, 1), "~");
    // Rows 0 to 2, which are alike in both runs.
    EXPECT_EQ(page.rowsByClass.at("code-eq").size(), 3u);
    EXPECT_EQ(page.rowsByClass.at("rm"), (std::vector<std::string>{"1||-|k=1"}));
    EXPECT_EQ(page.rowsByClass.at("add"), (std::vector<std::string>{"|1|+|k=2"}));

    // The rows still match, so the directory alone causes the refusal, and the page then carries
    // no table at all.
    b.dirPart = "d:\\";
    const std::string refused = ComparisonHtml(ReportComparison::Of(a, b), a, b, ca, cb);
    const Page refusedPage = Parse(refused);
    ExpectInert(refusedPage, refused);
    EXPECT_NE(refusedPage.text.find("ディレクトリが違うため"), std::string::npos);
    EXPECT_EQ(refusedPage.elements.count("table"), 0u);
}

// Browsers read the page as HTML, not as XML: Python's HTML parser, which follows the same
// rules for raw text and entities, finds the same names and no script either.
TEST(ReportHtmlTest, AnHtmlParserReadsThePageAlike) {
    if (std::system("command -v python3 >/dev/null 2>&1") != 0) {
        GTEST_SKIP() << "python3 is not installed";
    }
    TempDir tmp;
    const std::string page = tmp.File("page.html", ReportHtml(Report(), Contents()));
    const std::string out = tmp / "out.txt";
    // The script writes the sorted tag names on the first line, with attribute names marked by
    // "@", and all the text after it.
    const std::string script = tmp.File("read.py", R"(import html.parser, sys
class P(html.parser.HTMLParser):
    def __init__(self):
        super().__init__(convert_charrefs=True)
        self.tags, self.text = set(), []
    def handle_starttag(self, tag, attrs):
        self.tags.add(tag)
        self.tags.update('@' + a for a, _ in attrs)
    def handle_data(self, data):
        self.text.append(data)
p = P()
p.feed(open(sys.argv[1], encoding='utf-8').read())
p.close()
open(sys.argv[2], 'w', encoding='utf-8').write(' '.join(sorted(p.tags)) + '\n' + ''.join(p.text))
)");
    ASSERT_EQ(std::system(("python3 '" + script + "' '" + page + "' '" + out + "'").c_str()), 0);
    const std::string result = TempDir::Read(out);
    // The text has line breaks of its own, so the cut is at the first one. The names must be
    // searched apart from the text, which rightly contains "<script>.ini".
    const std::string tags = result.substr(0, result.find('\n'));
    EXPECT_EQ(tags.find("script"), std::string::npos) << tags;
    EXPECT_EQ(tags.find("@src"), std::string::npos) << tags;
    EXPECT_EQ(tags.find("@href"), std::string::npos) << tags;
    EXPECT_NE(result.find("<script>.ini"), std::string::npos);
    EXPECT_NE(result.find("a&b.ini"), std::string::npos);
    EXPECT_NE(result.find("load=x.exe & y"), std::string::npos);
}

}  // namespace
}  // namespace tolmi
