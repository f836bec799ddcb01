// The XML parser and writer: nodes and levels, headers, errors, both layouts,
// subtrees, escaping, and round trips of documents shaped like the program's.
#include "Exceptions.h"
#include "TessalyXML.h"

#include <sys/stat.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <sstream>
#include <string>
#include <vector>

using namespace pem;
namespace fs = std::filesystem;

namespace {

// Builds a fixture path as FIXTURES_DIR plus "/xml/" plus the name, so every sample document comes
// from that one folder.
std::string Fixture(const std::string& name) { return std::string(FIXTURES_DIR) + "/xml/" + name; }

// Reads the whole file in binary mode so CR LF and lone CR bytes reach the comparisons unchanged.
// A file that cannot be opened gives an empty string, not an error.
std::string ReadFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

// Scratch folder for one test. It is created on construction and removed with all its contents on
// destruction, so files saved by a test do not outlive it.
class TempDir {
public:
    TempDir() {
        std::string templ = (fs::temp_directory_path() / "xmltestXXXXXX").string();
        // mkdtemp replaces the trailing XXXXXX of the template in place and creates the folder,
        // which is why it is handed the string's writable buffer.
        path_ = mkdtemp(templ.data());
    }
    ~TempDir() {
        // The error_code overload keeps a failed removal from throwing out of the destructor.
        std::error_code ec;
        fs::remove_all(path_, ec);
    }
    // Joins with "/" only, so File("") yields the folder path with a trailing slash;
    // MissingAndUnwritableFiles uses that to try loading a directory.
    std::string File(const std::string& name) const { return path_ + "/" + name; }

private:
    std::string path_;
};

// Every node as "level|raw|value|empty" for whole-list comparisons.
std::vector<std::string> Dump(const TMyXMLNodeList& l) {
    std::vector<std::string> out;
    for (int i = 0; i < l.Count(); ++i) {
        const TMyXMLNode* n = l.NodeAt(i);
        // Fields are joined with "|", and the last one is "e" only when IsEmpty is set. For
        // example, a self-closing <A/> at level 1 with no value dumps as "1|<A>||e".
        out.push_back(std::to_string(n->Level) + "|" + n->RawText + "|" + n->Value + "|" + (n->IsEmpty ? "e" : ""));
    }
    return out;
}

// Parses into the given list, or into a local one when none is given, and returns the exception
// message or "(no exception)". Passing a list lets callers count the nodes kept up to a failure.
// Only Exception is caught; anything else propagates and fails the test.
std::string ParseError(const std::string& text, bool clean, TMyXMLNodeList* into = nullptr) {
    TMyXMLNodeList local;
    TMyXMLNodeList& l = into ? *into : local;
    try {
        l.Parse(text, clean);
    } catch (const Exception& e) {
        return e.Message();
    }
    return "(no exception)";
}

// Documents that FixturesInBothLayouts sends through every write and read path.
const char* kFixtures[] = {"last.xml", "metric_qmetrics.xml", "testcase_companion.xml"};

} // namespace

TEST(XmlParse, ParameterDocumentHeadersAndTree) {
    auto l = TMyXMLNodeList::CreateFromFile(Fixture("last.xml"));
    // Both headers are stored with a CR LF end, and the saved file repeats them in that form
    // before the root.
    EXPECT_EQ(l->ProcessingHeader, "<?xml version=\"1.0\" encoding=\"UTF-8\" ?>\r\n");
    EXPECT_EQ(l->DocTypeHeader, "<!--DOCTYPE PEMARIS SYSTEM \"Pemaris.dtd\"-->\r\n");
    ASSERT_GE(l->Count(), 13);
    EXPECT_EQ(l->NodeName(0), "PEMARIS");
    EXPECT_EQ(l->NodeLevel(0), 0);
    // Attributes written with blanks around "=" and across lines are stored
    // with single blanks and no blanks around "=".
    EXPECT_EQ(l->NodeAt(1)->RawText,
              "<Names Language=\"COBOL\" ProductName=\"Demo Suite\" SystemName=\"Payroll\" Version=\"1.0\">");
    EXPECT_TRUE(l->NodeAt(1)->IsEmpty);
    EXPECT_EQ(l->NodeAt(1)->GetAttribute("SystemName"), "Payroll");
    EXPECT_EQ(l->NodeAt(2)->RawText, "<Parameters Audit=\"Y\" Redoc=\"N\" Exports=\"Y\">");
    // FindChild on the root also reaches deeper nodes: this match sits at level 2. It leaves the
    // list's cursor on the match, so CurrentNode and CurrentLevel describe it.
    ASSERT_TRUE(l->NodeAt(0)->FindChild("Orig_Input_Dir"));
    EXPECT_EQ(l->CurrentNode()->Value, "/home/eng/payroll");
    EXPECT_EQ(l->CurrentLevel, 2);
    ASSERT_TRUE(l->NodeAt(0)->FindChild("Orig_File_0002"));
    EXPECT_EQ(l->CurrentNode()->Value, "billing/print.cbl");

    // Parsing again into the same list starts the headers afresh.
    l->Parse(ReadFile(Fixture("last.xml")), true);
    EXPECT_EQ(l->ProcessingHeader, "<?xml version=\"1.0\" encoding=\"UTF-8\" ?>\r\n");
    EXPECT_EQ(l->DocTypeHeader, "<!--DOCTYPE PEMARIS SYSTEM \"Pemaris.dtd\"-->\r\n");
    TempDir dir;
    l->SaveToFile(dir.File("last.xml"));
    const std::string saved = ReadFile(dir.File("last.xml"));
    // rfind with position 0 returns 0 only when the saved text starts with this prefix. The prefix
    // shows the two-blank layout and the empty Names element written self-closing.
    EXPECT_EQ(saved.rfind("<?xml version=\"1.0\" encoding=\"UTF-8\" ?>\r\n"
                          "<!--DOCTYPE PEMARIS SYSTEM \"Pemaris.dtd\"-->\r\n"
                          "<PEMARIS>\r\n"
                          "  <Names Language=\"COBOL\" ProductName=\"Demo Suite\" SystemName=\"Payroll\" Version=\"1.0\"/>\r\n",
                          0),
              0u)
        << saved;
}

// With clean false the list keeps raw nodes. Text before the first tag is dropped. Processing
// instructions, comments, trimmed text runs and end tags each become a node, and end tags sit at
// their parent's level.
TEST(XmlParse, RawNodesAndLevels) {
    auto l = TMyXMLNodeList::CreateFromTextEx(
        "junk before <?pi x?>\n<R>\n  <!-- c -->\n  text\r\n  more\n  <A/>\n  <DOCTYPE/>\n</R>", false);
    EXPECT_FALSE(l->IsClean);
    EXPECT_EQ(Dump(*l), (std::vector<std::string>{"0|<?pi x?>||", "0|<R>||", "1|<!-- c -->||", "1|text\r\n  more||",
                                                  "1|<A>||e", "1|<DOCTYPE>||e", "0|</R>||"}));
    // The first processing instruction becomes the header, with CR LF added. An element named
    // DOCTYPE is an ordinary element, so DocTypeHeader stays empty.
    EXPECT_EQ(l->ProcessingHeader, "<?pi x?>\r\n");
    EXPECT_EQ(l->DocTypeHeader, "");
    // The node stores "<A>" with IsEmpty set, while NodeRawTag gives back the self-closing form as
    // written.
    EXPECT_EQ(l->NodeRawTag(4), "<A/>");
    EXPECT_EQ(l->NodeText(3), "text\r\n  more");
}

// Each case builds a clean list. A declaration in any letter case is stored with DOCTYPE in
// capitals. A commented "<!--doctype" is kept exactly as written, and an empty comment sets no
// header.
TEST(XmlParse, DeclarationsCommentsAndCData) {
    struct Case {
        const char* text;
        const char* docType;
        // Expected Dump lines of the clean list. The CDATA content is joined to the text before it
        // and trimmed at the end, giving "xy <z/>".
        std::vector<std::string> nodes;  // clean
    } cases[] = {
        {"<!doctype R SYSTEM \"r.dtd\"><R><A>x<![CDATA[y <z/> ]]></A></R>", "<!DOCTYPE R SYSTEM \"r.dtd\">\r\n",
         {"0|<R>||", "1|<A>|xy <z/>|"}},
        // An empty section is closed at once and does not swallow the rest.
        {"<R><A><![CDATA[]]></A><B>2</B></R>", "", {"0|<R>||", "1|<A>||e", "1|<B>|2|"}},
        {"<R><A><![CDATA[a]]]></A><B>2</B></R>", "", {"0|<R>||", "1|<A>|a]|", "1|<B>|2|"}},
        {"<!--doctype X SYSTEM \"x.xsd\"--><R/>", "<!--doctype X SYSTEM \"x.xsd\"-->\r\n", {"0|<R>||e"}},
        {"<!----><R><!-- DOCTYPE-less --></R>", "", {"0|<R>||"}},
        // A declaration closed at once does not take the root with it.
        {"<!DOCTYPE><R>1</R>", "<!DOCTYPE>\r\n", {"0|<R>|1|"}},
    };
    for (const auto& c : cases) {
        auto l = TMyXMLNodeList::CreateFromText(c.text);
        EXPECT_EQ(l->DocTypeHeader, c.docType) << c.text;
        EXPECT_EQ(Dump(*l), c.nodes) << c.text;
    }
}

// Runs of blanks, tabs and newlines between attributes collapse to one blank, and blanks around
// "=" go. Single quotes are rewritten as double quotes, so an inner double quote becomes &quot;,
// which GetAttribute decodes again. The apostrophe in z stays literal.
TEST(XmlParse, AttributeQuotingAndSpacing) {
    auto l = TMyXMLNodeList::CreateFromText("<A   x = '1'\n\ty='say \"hi\"' z=\"it's\"  >v</A>");
    EXPECT_EQ(l->NodeAt(0)->RawText, "<A x=\"1\" y=\"say &quot;hi&quot;\" z=\"it's\">");
    EXPECT_EQ(l->NodeAt(0)->GetAttribute("x"), "1");
    EXPECT_EQ(l->NodeAt(0)->GetAttribute("y"), "say \"hi\"");
    EXPECT_EQ(l->NodeAt(0)->GetAttribute("z"), "it's");
    EXPECT_EQ(l->NodeAt(0)->Value, "v");
    // A ">" inside a quoted value belongs to the value.
    auto g = TMyXMLNodeList::CreateFromText("<A cond=\"a>b\"><B>1</B></A>");
    EXPECT_EQ(g->NodeAt(0)->GetAttribute("cond"), "a>b");
    EXPECT_EQ(g->NodeAt(1)->Value, "1");
}

// Each case stops at the first end tag that does not match an open element, and the nodes read
// before it stay. For example, "<a><b>t</B></a>" keeps <a>, <b> and the text "t", because names
// are compared with their case. "</ a b>" is reported with its blanks removed.
TEST(XmlParse, MismatchedEndTagsRaiseAndKeepWhatWasRead) {
    struct Case {
        const char* text;
        const char* message;
        int rawNodes;
    } cases[] = {
        {"<a><b></a>", "No matching tag found for </a>!", 2},
        {"</a>", "No matching tag found for </a>!", 0},
        {"<a></a ></b>", "No matching tag found for </b>!", 2},
        {"<a><b>t</B></a>", "No matching tag found for </B>!", 3},
        {"<a></ a b>", "No matching tag found for </ab>!", 1},
    };
    // Both modes are checked: a failed parse leaves the list not clean and with the same node
    // count whether clean was asked for or not.
    for (bool clean : {false, true}) {
        for (const auto& c : cases) {
            TMyXMLNodeList l;
            EXPECT_EQ(ParseError(c.text, clean, &l), c.message) << c.text;
            EXPECT_EQ(l.Count(), c.rawNodes) << c.text;
            EXPECT_FALSE(l.IsClean);
        }
    }
    // Elements left open at the end are not reported.
    EXPECT_EQ(ParseError("<a><b>", true), "(no exception)");
    EXPECT_EQ(ParseError("", true), "(no exception)");
    EXPECT_EQ(ParseError("no markup", true), "(no exception)");
}

TEST(XmlParse, TextSplitByCDataOrCommentsIsKeptWhole) {
    // An element's value is its text runs, CDATA content included, each
    // trimmed and joined in document order; comments add nothing.
    struct Case {
        const char* text;
        std::vector<std::string> clean;
    } cases[] = {
        {"<a>x<![CDATA[q]]>y</a>", {"0|<a>|xqy|"}},
        {"<a>x<!-- c -->y</a>", {"0|<a>|xy|"}},
        {"<a>x<!-- c --></a>", {"0|<a>|x|"}},
        {"<a><!-- c -->\r\n  x\r\n</a>", {"0|<a>|x|"}},
        {"<a> x <![CDATA[ a<b && c ]]> y <?pi?>z</a>", {"0|<a>|xa<b && cyz|"}},
        {"<r><a>x<!--1--><!--2-->y</a><b>2</b></r>", {"0|<r>||", "1|<a>|xy|", "1|<b>|2|"}},
        // Text beside a child element is not the parent's value.
        {"<a>x<b/>y</a>", {"0|<a>||", "1|<b>||e"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        // CreateFromText parses and cleans in one call. The raw parse followed by CleanNow must
        // reach exactly the same nodes.
        auto fused = TMyXMLNodeList::CreateFromText(c.text);
        EXPECT_EQ(Dump(*fused), c.clean);
        auto twoStep = TMyXMLNodeList::CreateFromTextEx(c.text, false);
        twoStep->CleanNow();
        EXPECT_EQ(Dump(*twoStep), c.clean);
        // Written and read again, the value is the same.
        EXPECT_EQ(Dump(*TMyXMLNodeList::CreateFromText(fused->AsText())), c.clean);
    }
    // In a raw list a CDATA section is text joined with the runs around it,
    // written so that it reads back to the same text.
    auto raw = TMyXMLNodeList::CreateFromTextEx("<a>x<![CDATA[<b>&amp;]]>y</a>", false);
    // The raw text node holds the CDATA content escaped: "<" becomes &lt; and the content's "&"
    // becomes &amp;, while ">" stays. NodeText decodes this back to "x<b>&amp;y".
    EXPECT_EQ(Dump(*raw), (std::vector<std::string>{"0|<a>||", "1|x&lt;b>&amp;amp;y||", "0|</a>||"}));
    EXPECT_EQ(raw->NodeText(1), "x<b>&amp;y");
}

TEST(XmlParse, ElementsLeftOpenAtTheEndKeepTheirText) {
    // A cancelled run leaves a document cut off anywhere: what was read stays.
    struct Case {
        const char* text;
        std::vector<std::string> clean;
    } cases[] = {
        {"<r><a>1</a><b>2", {"0|<r>||", "1|<a>|1|", "1|<b>|2|"}},
        {"<r><a>1</a><b>2\r\n", {"0|<r>||", "1|<a>|1|", "1|<b>|2|"}},
        {"<r><b>2<!-- c --><!-- cut", {"0|<r>||", "1|<b>|2|"}},
        {"<r><b>x<![CDATA[y", {"0|<r>||", "1|<b>|xy|"}},
        {"<r><b>2</b><c x=\"1", {"0|<r>||", "1|<b>|2|"}},
        {"<r>top", {"0|<r>|top|"}},
        {"<r><a/>", {"0|<r>||", "1|<a>||e"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        // Cut comments, cut CDATA and a start tag cut inside a quoted value raise nothing. The
        // unfinished <c ...> tag adds no node, while the CDATA's partial "y" is kept in the value.
        EXPECT_EQ(ParseError(c.text, true), "(no exception)");
        EXPECT_EQ(Dump(*TMyXMLNodeList::CreateFromText(c.text)), c.clean);
        auto twoStep = TMyXMLNodeList::CreateFromTextEx(c.text, false);
        twoStep->CleanNow();
        EXPECT_EQ(Dump(*twoStep), c.clean);
    }
    auto raw = TMyXMLNodeList::CreateFromTextEx("<r><a>1</a><b>2", false);
    // In the raw list the last node is the text run "2" of the unclosed <b>.
    EXPECT_EQ(raw->NodeText(raw->Count() - 1), "2");
}

TEST(XmlParse, UnquotedAttributesAreErrorsWithTheirPosition) {
    struct Case {
        // A std::string rather than a C string, so the case built with an explicit length of 10
        // keeps its embedded NUL.
        std::string text;
        const char* message;
        int rawNodes;  // read before the error, kept in the list
    } cases[] = {
        {"<a x=1>", "Attribute \"x\" has no quoted value at line 1, column 6", 0},
        {"<r>\n  <a b=\"1\" x = 1/>\n</r>", "Attribute \"x\" has no quoted value at line 2, column 16", 1},
        {"<r><a>1</a>\r\n<b\r\n x=y>2</b></r>", "Attribute \"x\" has no quoted value at line 3, column 4", 4},
        {"<r>\r<a x=y/></r>", "Attribute \"x\" has no quoted value at line 2, column 6", 1},
        {"<a x>", "Attribute \"x\" has no quoted value at line 1, column 5", 0},
        {"<a x/><b y=\"1\"/>", "Attribute \"x\" has no quoted value at line 1, column 5", 0},
        {"<a x==\"1\">", "Attribute \"x\" has no quoted value at line 1, column 6", 0},
        // A name that is not text is shown readable, in one line.
        {std::string("<a x\0\ny=1>", 10), "Attribute \"x?y\" has no quoted value at line 2, column 3", 0},
    };
    // Positions are 1-based. In "<a x=1>" column 6 is the "1" after "=". In "<a x>" column 5 is
    // the ">". In "<a x==..." column 6 is the second "=". A lone CR counts as a line break, and CR
    // LF counts once.
    for (bool clean : {false, true}) {
        for (const auto& c : cases) {
            TMyXMLNodeList l;
            EXPECT_EQ(ParseError(c.text, clean, &l), c.message) << c.text;
            // Nodes before the error stay. In the third case these are <r>, <a>, "1" and </a>,
            // four in all; the blank run after <r> in the second case makes no node.
            EXPECT_EQ(l.Count(), c.rawNodes) << c.text;
        }
    }
    // Quoted values, single or double, with blanks around "=" stay accepted.
    EXPECT_EQ(ParseError("<a x = '1' y=\n\"2\"/>", true), "(no exception)");
}

TEST(XmlParse, NestingDeeperThanTheLimitIsRefused) {
    // Builds depth nested <e> start tags, the inner text, then the matching end tags.
    auto nested = [](int depth, const std::string& inner) {
        std::string s;
        for (int k = 0; k < depth; ++k) s += "<e>";
        s += inner;
        for (int k = 0; k < depth; ++k) s += "</e>";
        return s;
    };
    // The deepest document allowed is read, written and read back.
    auto deepest = TMyXMLNodeList::CreateFromText(nested(kMaxXMLDepth, "v"));
    // A clean list of kMaxXMLDepth nested elements has exactly that many nodes, at levels 0 up to
    // kMaxXMLDepth - 1, with the text on the innermost.
    ASSERT_EQ(deepest->Count(), kMaxXMLDepth);
    EXPECT_EQ(deepest->NodeLevel(kMaxXMLDepth - 1), kMaxXMLDepth - 1);
    EXPECT_EQ(deepest->NodeAt(kMaxXMLDepth - 1)->Value, "v");
    EXPECT_EQ(Dump(*TMyXMLNodeList::CreateFromText(deepest->AsText())), Dump(*deepest));

    struct Case {
        std::string text;
        // Each "<e>" is three characters, so 1000 start tags fill columns 1 to 3000, and the
        // element that would open level 1000 starts at column 3001. The same holds when that
        // element is the self-closing <x/>.
        std::string message;
    } cases[] = {
        {nested(kMaxXMLDepth + 1, ""), "Elements nested deeper than 1000 levels at line 1, column 3001"},
        {nested(kMaxXMLDepth, "<x/>"), "Elements nested deeper than 1000 levels at line 1, column 3001"},
        // Far deeper documents stop at the same place instead of running out
        // of memory when written.
        {nested(100000, "v"), "Elements nested deeper than 1000 levels at line 1, column 3001"},
    };
    for (bool clean : {false, true}) {
        for (const auto& c : cases) {
            TMyXMLNodeList l;
            EXPECT_EQ(ParseError(c.text, clean, &l), c.message);
            // Whatever the depth asked for, the refusal comes at the same point, and the list
            // keeps exactly the kMaxXMLDepth start tags read before it.
            EXPECT_EQ(l.Count(), kMaxXMLDepth);
            EXPECT_FALSE(l.IsClean);
        }
    }
}

TEST(XmlWrite, CleanListBothLayouts) {
    auto l = TMyXMLNodeList::CreateFromText("<R a=\"1\"><A>1</A><B/><C><D>x</D><E></E></C><F></F><G>v</G></R>");
    // G, the last node, now has an empty value set on it. It is written with start and end tags,
    // while E and F, parsed empty, self-close.
    l->SetNodeValue(l->Count() - 1, "");
    EXPECT_EQ(l->AsText(-1, false),
              "<R a=\"1\">\r\n"
              "  <A>1</A>\r\n"
              "  <B/>\r\n"
              "  <C>\r\n"
              "    <D>x</D>\r\n"
              "    <E/>\r\n"
              "  </C>\r\n"
              "  <F/>\r\n"
              "  <G></G>\r\n"
              "</R>\r\n");
    // AsText(3, true) writes only node 3, C, and its children, in the tab layout. C is at level 1,
    // so it gets one tab and its children two.
    EXPECT_EQ(l->AsText(3, true),
              "\t<C>\r\n"
              "\t\t<D>x</D>\r\n"
              "\t\t<E/>\r\n"
              "\t</C>\r\n");
    // A value emptied in the middle becomes an empty element.
    l->SetNodeValue(1, "");
    EXPECT_EQ(l->AsText(1, false), "  <A></A>\r\n");
    // Offset 11 is right after the root line "<R a=\"1\">\r\n" (9 characters plus CR LF). In the
    // whole document, A is written self-closing there.
    EXPECT_EQ(l->AsText(-1, false).find("  <A/>\r\n  <B/>"), 11u);
    // An index equal to Count is past the last node and gives empty text.
    EXPECT_EQ(l->AsText(l->Count()), "");
}

// From raw nodes the writer puts a start tag, its single text and its end tag on one line, and
// writes childless elements self-closing. Comments get their own line at their level. The tab
// layout differs only in indentation.
TEST(XmlWrite, RawListBothLayouts) {
    auto l = TMyXMLNodeList::CreateFromTextEx("<R a=\"1\"><A>1</A><B/><C><D>x</D></C><E><F/></E><!-- note --></R>", false);
    EXPECT_EQ(l->AsText(-1, false),
              "<R a=\"1\">\r\n"
              "  <A>1</A>\r\n"
              "  <B/>\r\n"
              "  <C>\r\n"
              "    <D>x</D>\r\n"
              "  </C>\r\n"
              "  <E>\r\n"
              "    <F/>\r\n"
              "  </E>\r\n"
              "  <!-- note -->\r\n"
              "</R>\r\n");
    EXPECT_EQ(l->AsText(-1, true),
              "<R a=\"1\">\r\n"
              "\t<A>1</A>\r\n"
              "\t<B/>\r\n"
              "\t<C>\r\n"
              "\t\t<D>x</D>\r\n"
              "\t</C>\r\n"
              "\t<E>\r\n"
              "\t\t<F/>\r\n"
              "\t</E>\r\n"
              "\t<!-- note -->\r\n"
              "</R>\r\n");
}

TEST(XmlWrite, RawSubtrees) {
    auto l = TMyXMLNodeList::CreateFromTextEx("<R><A x=\"1\"><B>1</B></A><C/><D>2</D></R>", false);
    // 0 R, 1 A, 2 B, 3 "1", 4 </B>, 5 </A>, 6 C, 7 D, 8 "2", 9 </D>, 10 </R>
    EXPECT_EQ(l->AsText(1, false), "  <A x=\"1\">\r\n    <B>1</B>\r\n  </A>\r\n");
    EXPECT_EQ(l->AsText(6, false), "  <C/>\r\n");  // an empty element: that element only
    EXPECT_EQ(l->AsText(7, false), "  <D>2</D>\r\n");
    // A text node written alone is just its text, indented for its level of 2, here as two tabs.
    EXPECT_EQ(l->AsText(8, true), "\t\t2\r\n");
}

// In the tab layout a tag too long for a line is broken only between attributes, never inside a
// quoted value. Continuation lines here start with three tabs.
TEST(XmlWrite, TabLayoutWrapsLongTagsOutsideQuotes) {
    const std::string tag =
        "<Names Language=\"COBOL\" ProductName=\"A product name with blanks that is long\" "
        "SystemName=\"Payroll system of the north\" Version=\"1.0\" Extra=\"x\">";
    auto l = TMyXMLNodeList::CreateFromTextEx("<R>" + tag + "<Item>1</Item></Names></R>", false);
    const std::string text = l->AsText(-1, true);
    EXPECT_NE(text.find("\r\n\t\t\t"), std::string::npos) << text;
    std::istringstream lines(text);
    for (std::string line; std::getline(lines, line);) {
        // Length is counted after the leading tabs. A line made only of tabs counts as zero.
        size_t tabs = line.find_first_not_of('\t');
        EXPECT_LE(line.size() - (tabs == std::string::npos ? line.size() : tabs), 101u) << line;
    }
    // The wrapped document reads back to the same tag.
    auto again = TMyXMLNodeList::CreateFromTextEx(text, false);
    EXPECT_EQ(Dump(*again), Dump(*l));
    EXPECT_EQ(again->NodeAt(1)->GetAttribute("ProductName"), "A product name with blanks that is long");
}

// The value holds a literal "&amp;", and the attribute holds "&lt;", quotes and angle brackets.
// Each must be escaped on writing so it reads back as typed, not decoded once more.
TEST(XmlWrite, ValuesAndAttributesReadBackTheSame) {
    auto l = TMyXMLNodeList::CreateFromText("<R><V>x</V><W t=\"1\"/></R>");
    const std::string value = "a < b && c > d \"q\" 'p' &amp;";
    const std::string attr = "say \"hi\" & <b> 'x' &lt;";
    l->SetNodeValue(1, value);
    l->NodeAt(2)->SetAttribute("t", attr);
    // W was parsed with only t, so SetAttribute adds u.
    l->NodeAt(2)->SetAttribute("u", attr);
    TempDir dir;
    l->SaveToFile(dir.File("v.xml"));
    for (bool tab : {false, true}) {
        // The saved file gives the two-blank layout and AsText(-1, true) the tab layout, so both
        // are checked.
        auto back = tab ? TMyXMLNodeList::CreateFromText(l->AsText(-1, true))
                        : TMyXMLNodeList::CreateFromFile(dir.File("v.xml"));
        EXPECT_EQ(back->NodeAt(1)->Value, value);
        EXPECT_EQ(back->NodeAt(2)->GetAttribute("t"), attr);
        EXPECT_EQ(back->NodeAt(2)->GetAttribute("u"), attr);
    }
}

TEST(XmlWrite, ForeignEntitiesDecodedButRawBytesKept) {
    const std::string doc = "<A t=\"a &amp; b\">R&amp;D &lt;1&gt; &#65;&#x42;&#8364; &unknown; &amp</A>";
    auto clean = TMyXMLNodeList::CreateFromText(doc);
    // Predefined entities and numeric references are decoded; &#8364; becomes the single byte
    // 0x80, as expected here. An unknown entity and an "&amp" without a semicolon stay as written.
    EXPECT_EQ(clean->NodeAt(0)->Value, "R&D <1> AB\x80 &unknown; &amp");
    EXPECT_EQ(clean->NodeAt(0)->GetAttribute("t"), "a & b");
    auto raw = TMyXMLNodeList::CreateFromTextEx(doc, false);
    // A raw list writes this one-line document back byte for byte, adding only the final CR LF.
    EXPECT_EQ(raw->AsText(), doc + "\r\n");
}

TEST(XmlWrite, ReferencesToCharactersOutsideTheCodePageSurvive) {
    const std::string doc = "<R t=\"&#x4E2D;\"><V>&#x4E2D; &#20013;&#128512; &#65;&#x80;</V></R>";
    auto l = TMyXMLNodeList::CreateFromText(doc);
    // What the code page holds is decoded; the rest stays as written.
    EXPECT_EQ(l->NodeAt(1)->Value, "&#x4E2D; &#20013;&#128512; A&#x80;");
    EXPECT_EQ(l->NodeAt(0)->GetAttribute("t"), "&#x4E2D;");
    l->NodeAt(0)->SetAttribute("u", l->NodeAt(0)->GetAttribute("t"));
    // A value typed as the text "&#65;" is not a reference and stays text.
    l->AddNode(TMyXMLNode::Create(1, "<W>"), 3)->Value = "&#65; &#x4E2D;";
    EXPECT_EQ(l->AsText(),
              "<R t=\"&#x4E2D;\" u=\"&#x4E2D;\">\r\n"
              "  <V>&#x4E2D; &#20013;&#128512; A&#x80;</V>\r\n"
              "  <W>&amp;#65; &#x4E2D;</W>\r\n"
              "</R>\r\n");
    TempDir dir;
    l->SaveToFile(dir.File("refs.xml"));
    auto back = TMyXMLNodeList::CreateFromFile(dir.File("refs.xml"));
    EXPECT_EQ(Dump(*back), Dump(*l));
    EXPECT_EQ(back->NodeAt(2)->Value, "&#65; &#x4E2D;");
}

TEST(XmlRoundTrip, FixturesInBothLayouts) {
    for (const char* name : kFixtures) {
        SCOPED_TRACE(name);
        const std::string original = ReadFile(Fixture(name));

        // Raw lists: the written text reads back to the same nodes, and
        // writing that again gives the same text.
        for (bool tab : {false, true}) {
            auto raw = TMyXMLNodeList::CreateFromTextEx(original, false);
            const std::string once = raw->AsText(-1, tab);
            auto again = TMyXMLNodeList::CreateFromTextEx(once, false);
            EXPECT_EQ(Dump(*again), Dump(*raw));
            // Writing the reread list again gives the same text, so after one pass the writer's
            // output no longer changes.
            EXPECT_EQ(again->AsText(-1, tab), once);
        }

        // Clean lists through the file, and through the tab layout.
        TempDir dir;
        auto clean = TMyXMLNodeList::CreateFromFile(Fixture(name));
        clean->SaveToFile(dir.File("out.xml"));
        auto back = TMyXMLNodeList::CreateFromFile(dir.File("out.xml"));
        EXPECT_EQ(Dump(*back), Dump(*clean));
        EXPECT_EQ(back->ProcessingHeader, clean->ProcessingHeader);
        EXPECT_EQ(back->DocTypeHeader, clean->DocTypeHeader);
        back->SaveToFile(dir.File("out2.xml"));
        // Saving the reloaded list again gives identical bytes, headers included.
        EXPECT_EQ(ReadFile(dir.File("out2.xml")), ReadFile(dir.File("out.xml")));
        auto viaTabs = TMyXMLNodeList::CreateFromText(clean->AsText(-1, true));
        EXPECT_EQ(Dump(*viaTabs), Dump(*clean));
    }
}

TEST(XmlRoundTrip, MetricDocumentContent) {
    auto l = TMyXMLNodeList::CreateFromFile(Fixture("metric_qmetrics.xml"));
    EXPECT_EQ(l->DocTypeHeader, "<!--DOCTYPE QMETRICS SYSTEM \"Qmetrics.xsd\"-->\r\n");
    TMyXMLNode* file = l->NodeByTag("METRIC_FILE");
    EXPECT_TRUE(file->IsEmpty);
    EXPECT_EQ(file->GetAttribute("Product"), "Demo Suite");
    // The search starts from the cursor set on node 1. Locate is given the tag and the pair
    // {"EName", "Billing & Tax"}, and leaves the cursor on the match, which FindChild then
    // searches below.
    l->SetCursor(1);
    ASSERT_TRUE(l->Locate("METRIC_ENTITY", {"EName", "Billing & Tax"}));
    ASSERT_TRUE(l->CurrentNode()->FindChild("Effort"));
    EXPECT_DOUBLE_EQ(l->CurrentNode()->AsFloat(), 3.5);
    EXPECT_EQ(l->CurrentNode()->GetAttribute("Unit"), "Months");
    // NodeByTagFrom starts at CursorIndex, which FindChild left on Effort, so it finds the Notes
    // that follows it. The value shows decoded entities.
    EXPECT_EQ(l->NodeByTagFrom("Notes", l->CursorIndex)->Value, "R&D <draft>");
    EXPECT_TRUE(l->NodeByTag("Remark")->IsEmpty);
    EXPECT_EQ(l->NodeByTagFrom("Completness", 0)->AsFloat(), 0.75);
}

TEST(XmlFiles, FilesAreReadByteForByteWhateverTheirLineEnds) {
    TempDir dir;
    // Each line-end style builds the same document. A file and a text with the same bytes must
    // give the same nodes.
    for (const std::string eol : {"\n", "\r\n", "\r"}) {
        SCOPED_TRACE(eol == "\n" ? "LF" : eol == "\r\n" ? "CR LF" : "CR");
        const std::string text = "<?xml version=\"1.0\"?>" + eol + "<!--DOCTYPE R SYSTEM \"r.dtd\"-->" + eol +
                                 "<R>" + eol + "  <A x=\"1\"" + eol + "     y=\"2\">one" + eol + "two</A>" + eol +
                                 "  <!-- note" + eol + " -->" + eol + "  <B/>" + eol + "</R>" + eol;
        {
            // The temporary stream is closed at the end of this block, so the file is complete
            // before it is loaded.
            std::ofstream(dir.File("eol.xml"), std::ios::binary) << text;
        }
        auto fromFile = TMyXMLNodeList::CreateFromFile(dir.File("eol.xml"));
        auto fromText = TMyXMLNodeList::CreateFromText(text);
        EXPECT_EQ(Dump(*fromFile), Dump(*fromText));
        // Line ends inside a value are kept as written, while both headers are always stored with
        // CR LF.
        EXPECT_EQ(fromFile->NodeAt(1)->Value, "one" + eol + "two");
        EXPECT_EQ(fromFile->ProcessingHeader, "<?xml version=\"1.0\"?>\r\n");
        EXPECT_EQ(fromFile->DocTypeHeader, "<!--DOCTYPE R SYSTEM \"r.dtd\"-->\r\n");
    }
    // A file of several megabytes is read whole.
    std::string big = "<R>";
    // Elements are appended until the text reaches 3 MiB, well beyond one of the loader's pieces.
    for (int k = 0; big.size() < 3u * 1024 * 1024; ++k) big += "<E n=\"" + std::to_string(k) + "\">v</E>\r\n";
    big += "<Last>end</Last></R>";
    {
        std::ofstream(dir.File("big.xml"), std::ios::binary) << big;
    }
    auto l = TMyXMLNodeList::CreateFromFile(dir.File("big.xml"));
    EXPECT_EQ(Dump(*l), Dump(*TMyXMLNodeList::CreateFromText(big)));
    EXPECT_EQ(l->NodeAt(l->Count() - 1)->Value, "end");
}

TEST(XmlFiles, ConstructsAcrossTheLoadersReadPiecesReadAsFromText) {
    // The loader reads a file in pieces of this size; each construct is put
    // at every position around the end of the first piece, so that the end
    // falls before it, inside it (at each of its characters) and after it.
    constexpr size_t kPiece = 256 * 1024;
    const std::string bigText(600 * 1024, 'x');
    const std::string constructs[] = {
        "<A x=\"1\"  y = '2 \"q\"' z=\"a>b\">v &amp; w</A>",
        "<B/>",
        "<C k=\"v\"/>",
        "<D>one<![CDATA[ <two> & ]]>three</D>",
        "<E><![CDATA[]]></E>",
        "<F><!-- a comment - with -- dashes --></F>",
        "<G><?pi some ? thing?></G>",
        "<!--DOCTYPE X SYSTEM \"x.xsd\"-->",
        "<H>text</H >",
        "<I></ I>",
        "<J>\r\n  line one\r\n  line two\r\n</J>",
        "<K>&#65;&#x4E2D;&lt;</K>",
        "<S>one &amp;<!-- c -->two</S>",
        // Longer than a piece: text, an attribute value, a comment.
        "<L>" + bigText + "</L>",
        "<M v=\"" + bigText + "\"/>",
        "<N><!--" + bigText + "--></N>",
    };
    TempDir dir;
    const std::string file = dir.File("pieces.xml");
    for (const std::string& c : constructs) {
        SCOPED_TRACE(c.substr(0, 40));
        const std::string head = "<?xml version=\"1.0\"?>\r\n<R>\r\n<P>";
        const std::string tail = "\r\n<Z>end</Z></R>\r\n";
        // Constructs of up to 48 characters are tried with the piece end at each character. Longer
        // ones, which span a piece anyway, are tried only at the first few offsets.
        const size_t reach = c.size() <= 48 ? c.size() : 4;
        for (size_t before = 0; before <= reach + 2; ++before) {
            // The filler is one text line, so the construct begins at
            // kPiece - before.
            const size_t fill = kPiece - before - head.size() - 4;
            const std::string text = head + std::string(fill, 'f') + "</P>" + c + tail;
            {
                std::ofstream(file, std::ios::binary) << text;
            }
            auto fromFile = TMyXMLNodeList::CreateFromFile(file);
            auto fromText = TMyXMLNodeList::CreateFromText(text);
            ASSERT_EQ(Dump(*fromFile), Dump(*fromText)) << "construct at " << kPiece - before;
            ASSERT_EQ(fromFile->ProcessingHeader, fromText->ProcessingHeader);
            ASSERT_EQ(fromFile->DocTypeHeader, fromText->DocTypeHeader);
            // A file parse that completes leaves a clean list, just as a text parse does.
            ASSERT_TRUE(fromFile->IsClean);
        }
    }
}

TEST(XmlFiles, LongValuesAndValuesAcrossPiecesKeepEveryByte) {
    // Each value is checked against what was written, not against another
    // parse: a parse from text keeps its nodes' text the same way.
    struct Element {
        std::string name, attributes, written, value;
    };
    std::vector<Element> elements;
    // Short values with CR LF line ends, some holding entities, enough of
    // them that many lie across the ends of the loader's 256 KiB pieces.
    for (int k = 0; k < 12000; ++k) {
        const std::string n = std::to_string(k);
        // Every third element has an attribute and entities. For k = 3 the written text is "3
        // &amp; &lt;3" and the expected value is "3 & <3".
        if (k % 3 == 0) elements.push_back({"Measure_With_A_Long_Name", " n=\"" + n + "\"", n + " &amp; &lt;" + n, n + " & <" + n});
        else elements.push_back({"M", "", "value " + n, "value " + n});
    }
    const std::string big(3 << 20, 'b');  // longer than a piece and than the largest storage block
    elements.push_back({"Long", "", "&lt;" + big + "\r\nline two&amp;", "<" + big + "\r\nline two&"});
    elements.push_back({"After", "", "short", "short"});
    // A text split by a comment, both parts longer than a piece.
    elements.push_back({"Split", "", big + "<!-- between -->" + big, big + big});
    // An empty element whose only content is a 3 MiB attribute value, which RawText must hold
    // whole.
    elements.push_back({"Attr", " v=\"" + big + "\"", "", ""});
    elements.push_back({"Last", "", "end", "end"});

    std::string text = "<?xml version=\"1.0\"?>\r\n<R>\r\n";
    for (const Element& e : elements)
        text += "  <" + e.name + e.attributes + ">" + e.written + "</" + e.name + ">\r\n";
    text += "</R>\r\n";
    TempDir dir;
    {
        std::ofstream(dir.File("values.xml"), std::ios::binary) << text;
    }
    auto fromFile = TMyXMLNodeList::CreateFromFile(dir.File("values.xml"));
    auto fromText = TMyXMLNodeList::CreateFromText(text);
    for (TMyXMLNodeList* l : {fromFile.get(), fromText.get()}) {
        SCOPED_TRACE(l == fromFile.get() ? "from the file" : "from the text");
        // The root R is node 0, so element k is node k + 1, and the count is one more than the
        // elements.
        ASSERT_EQ(l->Count(), static_cast<int>(elements.size()) + 1);
        for (size_t k = 0; k < elements.size(); ++k) {
            const TMyXMLNode& n = *l->NodeAt(static_cast<int>(k) + 1);
            const Element& e = elements[k];
            ASSERT_EQ(n.TagName, e.name) << k;
            ASSERT_EQ(n.RawText, "<" + e.name + e.attributes + ">") << k;
            // Sizes are compared first and equality is checked with ASSERT_TRUE, so a failure
            // reports an index instead of printing megabytes of value.
            ASSERT_EQ(n.Value.size(), e.value.size()) << k;
            ASSERT_TRUE(n.Value == e.value) << k;
        }
    }
    // The long value changed, and its neighbour, after loading.
    const int longAt = static_cast<int>(elements.size()) - 4;
    fromFile->SetNodeValue(longAt, "now short");
    fromFile->SetNodeValue(longAt + 1, big);
    auto back = TMyXMLNodeList::CreateFromText(fromFile->AsText());
    EXPECT_EQ(back->NodeAt(longAt)->Value, "now short");
    EXPECT_TRUE(back->NodeAt(longAt + 1)->Value == big);
    // Split was not changed, and its value is still the two runs joined.
    EXPECT_TRUE(back->NodeAt(longAt + 2)->Value == big + big);
}

TEST(XmlFiles, ErrorsFarIntoAFileNameTheirLineAndKeepWhatWasRead) {
    std::string good = "<R>\r\n";
    // About 700 KiB of valid elements come first, so each error lies beyond the loader's first
    // pieces.
    for (int k = 0; good.size() < 700u * 1024; ++k) good += "  <E n=\"" + std::to_string(k) + "\">v</E>\r\n";
    const std::string bad[] = {"  <a x=1/>\r\n</R>", "  <a></b>\r\n</R>", "<e>"};
    TempDir dir;
    for (const std::string& b : bad) {
        SCOPED_TRACE(b);
        const std::string text = good + b;
        {
            std::ofstream(dir.File("bad.xml"), std::ios::binary) << text;
        }
        TMyXMLNodeList fromFile;
        std::string message = "(no exception)";
        try {
            fromFile.LoadFromFile(dir.File("bad.xml"));
        } catch (const Exception& e) {
            message = e.Message();
        }
        TMyXMLNodeList fromText;
        // The file loader must give the same message, with the same line and column, as a text
        // parse. The same holds for "(no exception)" in the unclosed case, for the nodes kept and
        // for IsClean.
        EXPECT_EQ(message, ParseError(text, true, &fromText));
        EXPECT_EQ(Dump(fromFile), Dump(fromText));
        EXPECT_EQ(fromFile.IsClean, fromText.IsClean);
    }
}

TEST(XmlFiles, MissingAndUnwritableFiles) {
    TMyXMLNodeList l;
    try {
        l.LoadFromFile("/nonexistent/none.xml");
        FAIL();
    } catch (const EFileError& e) {
        // A path that cannot be opened raises EFileError with the path in its message.
        EXPECT_EQ(e.Message(), "Can not open file /nonexistent/none.xml");
    }
    EXPECT_THROW(l.SaveToFile("/nonexistent/dir/out.xml"), EFileError);
    // A folder is no document: reading it fails instead of giving an empty one.
    TempDir dir;
    // The folder path with a trailing slash names a directory, which must be refused rather than
    // read as an empty document.
    EXPECT_THROW(l.LoadFromFile(dir.File("")), EFileError);
    // Nor are a FIFO (whose open would wait for a writer) or a device.
    ASSERT_EQ(::mkfifo(dir.File("pipe.xml").c_str(), 0600), 0);
    for (const std::string odd : {dir.File("pipe.xml"), std::string("/dev/zero")}) {
        try {
            l.LoadFromFile(odd);
            FAIL() << odd;
        } catch (const EFileError& e) {
            // Both the pipe and the device are refused with the same "not a regular file" message.
            EXPECT_EQ(e.Message(), "Can not open file " + odd + ": not a regular file");
        }
    }
}
