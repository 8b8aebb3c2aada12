// The XML wrapper against expat used directly: for awkward documents (encodings, references, entities,
// CDATA, comments, attributes, white space, malformed input) the wrapper's handlers must see what a plain
// parser sees, with an element's text being the character data since the last element start or end, fed
// whole, in two strings split at every byte, or from a file whose block boundaries cut through the document.
#include <gtest/gtest.h>

#include <expat.h>
#include <pthread.h>

#include <fstream>
#include <set>
#include <string>
#include <vector>

#include "natives/xml_expat.h"
#include "ov_test.h"

namespace {

// What handlers saw: "<name [attr][value]...>" at a start, "</name>[text]" at an end; then what was printed.
struct trace_type {
  // In the order the handlers ran. Comparing the whole list checks nesting and order as well as
  // content.
  std::vector<std::string> events;
  // Empty when the parse printed no error.
  std::string output;
};

// Expat passes attributes as one null-terminated array of alternating names and values, so the
// loop brackets both alike: {"k", "1", nullptr} on element a gives "<a [k][1]>". With no
// attributes the first entry is already null, and the result is "<a>" without the space.
std::string Start_event(const char* name, const char** attributes) {
  std::string line = "<" + std::string(name) + (*attributes ? " " : "");
  for (const char** a = attributes; *a; a++) line += "[" + std::string(*a) + "]";
  return line + ">";
}

// The brackets stay when there is no text, so an empty element reads "</b>[]" and differs from one
// whose text is white space.
std::string End_event(const char* name, const std::string& text) {
  return "</" + std::string(name) + ">[" + text + "]";
}

// Plain expat, with the text rule applied by hand; also collects the element names.
struct plain_parse_type {
  // The output part is filled in by Plain after the parse, not by these handlers.
  trace_type trace;
  std::string text;
  // The wrapper takes its callbacks by element name, so the tests pass this set to Start to have a
  // recorder on each element that plain expat reported.
  std::set<std::string> names;

  // The handlers are static because expat takes plain function pointers; self is the pointer given
  // to XML_SetUserData.
  static void XMLCALL Start(void* self, const XML_Char* name, const XML_Char** attributes) {
    auto* p = static_cast<plain_parse_type*>(self);
    p->names.insert(name);
    p->trace.events.push_back(Start_event(name, attributes));
    // Text before a child is dropped here, not reported: in "<r>one<a>two</a>three<b/>four</r>"
    // the start of a discards "one" and the start of b discards "three".
    p->text.clear();
  }
  static void XMLCALL End(void* self, const XML_Char* name) {
    auto* p = static_cast<plain_parse_type*>(self);
    p->trace.events.push_back(End_event(name, p->text));
    // What follows belongs to the parent and gathers afresh, which is why r ends with "four" alone
    // in that example.
    p->text.clear();
  }
  // Expat may deliver one stretch of text in several calls, split for instance at entities and
  // line ends, and the characters are not null-terminated. Hence the append with an explicit
  // length.
  static void XMLCALL Chars(void* self, const XML_Char* characters, int length) {
    static_cast<plain_parse_type*>(self)->text.append(characters, size_t(length));
  }
};

// Builds the reference result in a single XML_Parse call. With final false a document that merely
// stops early is no error, as for a string that more may follow; with final true the end of input
// ends the document, as for a file, and an open element becomes an error.
plain_parse_type Plain(const std::string& document, bool final) {
  plain_parse_type p;
  // No encoding is forced, so expat works it out from the byte order mark or the XML declaration,
  // which the encoding cases depend on.
  XML_Parser parser = XML_ParserCreate(nullptr);
  XML_SetUserData(parser, &p);
  XML_SetElementHandler(parser, plain_parse_type::Start, plain_parse_type::End);
  XML_SetCharacterDataHandler(parser, plain_parse_type::Chars);
  if (XML_Parse(parser, document.data(), int(document.size()), final) == XML_STATUS_ERROR) {
    // Spelled exactly as the wrapper prints its errors, since the two outputs are compared as
    // strings. The line and error code belong to the parser and must be read before it is freed.
    p.trace.output = "Parse error at line " + std::to_string(XML_GetCurrentLineNumber(parser)) + ":\n" +
                     XML_ErrorString(XML_GetErrorCode(parser)) + "\n";
  }
  XML_ParserFree(parser);
  return p;
}

// The one trace that the recorders write to; they ignore their user data. It is read after
// Run_to_exit returns, and Start must empty it before each parse or events of the previous one
// would be counted again.
trace_type& Seen() {
  static trace_type trace;
  return trace;
}

void Record_start(const char* name, const char** attributes, void*) {
  Seen().events.push_back(Start_event(name, attributes));
}
void Record_end(const char* name, const std::string& text, void*) { Seen().events.push_back(End_event(name, text)); }

// Ends the calling thread, as the engine thread ends when the host stops the applet inside a handler.
void End_thread(const char*, const std::string&, void*) { pthread_exit(nullptr); }

// The first message printed: later parses after an error repeat it.
std::string First_message(const std::string& output) {
  size_t line = output.find('\n');
  if (line == std::string::npos) return output;
  size_t end = output.find('\n', line + 1);
  return output.substr(0, end == std::string::npos ? output.size() : end + 1);
}

class XmlCrosscheck : public testing::Test {
 protected:
  // The wrapper is a single shared instance, so a test must not leave its callbacks or a half-fed
  // parser to the next one.
  void TearDown() override { XML_Expat::Instance().Reset(); }

  // A fresh wrapper with recorders for every name.
  static void Start(const std::set<std::string>& names) {
    // TearDown alone is not enough, because one test calls this for many documents in a row. The
    // reset comes before the callbacks are added.
    XML_Expat::Instance().Reset();
    Seen() = {};
    for (const std::string& name : names) {
      XML_Expat::Instance().addElementAttributeCallback(name, {Record_start, nullptr});
      XML_Expat::Instance().addElementCharCallback(name, {Record_end, nullptr});
    }
  }

  // The wrapper fed the pieces as strings.
  static trace_type Wrapped(const std::set<std::string>& names, const std::vector<std::string>& pieces) {
    // The pieces go in within one run and without a reset between them, so the wrapper must treat
    // them as one continuing document. Only the first message is kept: when an early piece fails,
    // the later ones print the error again, while Plain reports it once.
    Start(names);
    std::string output = ovtest::Run_to_exit([&] {
                           for (const std::string& piece : pieces) XML_Expat::Instance().parseString(piece);
                         }).output;
    Seen().output = First_message(output);
    return Seen();
  }

  // The wrapper fed the document as a file.
  static trace_type Wrapped_file(const std::set<std::string>& names, const std::string& document) {
    ovtest::TempDir dir;
    std::string path = dir.path() + "/doc.xml";
    // Binary mode keeps the bytes as they are, which matters for the line-end and UTF-16 cases.
    // The unnamed stream is destroyed at the end of this statement, so the file is flushed and
    // closed before parseFile opens it.
    std::ofstream(path, std::ios::binary) << document;
    Start(names);
    // Not cut with First_message: a file is one parse, so a repeated message should show up as a
    // difference.
    Seen().output = ovtest::Run_to_exit([&] { XML_Expat::Instance().parseFile(path.c_str()); }).output;
    return Seen();
  }
};

void Expect_same(const trace_type& got, const trace_type& expected, const std::string& what) {
  EXPECT_EQ(got.events, expected.events) << what;
  EXPECT_EQ(got.output, expected.output) << what;
}

// <r><a k='é'>𝄞漢</a></r> with a byte order mark.
const char kUtf16Le[] =
    "\xFF\xFE<\0r\0>\0<\0a\0 \0k\0=\0'\0\xE9\0'\0>\0\x34\xD8\x1E\xDD\x22\x6F<\0/\0a\0>\0<\0/\0r\0>\0";
const char kUtf16Be[] =
    "\xFE\xFF\0<\0r\0>\0<\0a\0 \0k\0=\0'\0\xE9\0'\0>\xD8\x34\xDD\x1E\x6F\x22\0<\0/\0a\0>\0<\0/\0r\0>";
// The length is given because the text is full of zero bytes; built from the pointer alone, this
// string would stop after three bytes. Subtracting 1 drops only the literal's own terminator, not
// the zero that is the high byte of the last '>'.
const std::string kUtf16LeDocument(kUtf16Le, sizeof kUtf16Le - 1);
const std::string kUtf16BeDocument(kUtf16Be, sizeof kUtf16Be - 1);

struct awkward_case {
  const char* what;
  std::string document;
  std::vector<std::string> events;  // what the handlers get, fed as one string
  std::string error;                // what is printed then
};

const char kUndefinedEntity[] = "Parse error at line 1:\nundefined entity\n";

// The events and errors hold for a document fed as a string that may continue. The file test takes
// only the documents and works out its expectations afresh, because the unclosed one is an error
// there.
const std::vector<awkward_case>& Awkward_cases() {
  static const std::vector<awkward_case> cases = {
      {"UTF-8 multi-byte text and attribute",
       "<r><a k='\xC3\xA9'>\xC3\xA9\xE6\xBC\xA2\xF0\x9D\x84\x9E</a></r>",
       {"<r>", "<a [k][\xC3\xA9]>", "</a>[\xC3\xA9\xE6\xBC\xA2\xF0\x9D\x84\x9E]", "</r>[]"},
       ""},
      {"UTF-16LE with BOM", kUtf16LeDocument,
       {"<r>", "<a [k][\xC3\xA9]>", "</a>[\xF0\x9D\x84\x9E\xE6\xBC\xA2]", "</r>[]"},
       ""},
      {"UTF-16BE with BOM", kUtf16BeDocument,
       {"<r>", "<a [k][\xC3\xA9]>", "</a>[\xF0\x9D\x84\x9E\xE6\xBC\xA2]", "</r>[]"},
       ""},
      {"UTF-8 with a byte order mark", "\xEF\xBB\xBF<r><a>\xC3\xA9</a></r>", {"<r>", "<a>", "</a>[\xC3\xA9]", "</r>[]"},
       ""},
      {"ISO-8859-1 declared",
       "<?xml version='1.0' encoding='ISO-8859-1'?><r><a k='\xE9'>\xE9\xFF</a></r>",
       {"<r>", "<a [k][\xC3\xA9]>", "</a>[\xC3\xA9\xC3\xBF]", "</r>[]"},
       ""},
      {"character references",
       "<r><a k='&#x41;&#10;'>&#x10FFFF;&#65;&#xE9;</a></r>",
       {"<r>", "<a [k][A\n]>", "</a>[\xF4\x8F\xBF\xBF" "A\xC3\xA9]", "</r>[]"},
       ""},
      {"the reference &#0;", "<r><a>x&#0;</a></r>", {"<r>", "<a>"},
       "Parse error at line 1:\nreference to invalid character number\n"},
      {"a reference beyond Unicode", "<r><a>&#x110000;</a></r>", {"<r>", "<a>"},
       "Parse error at line 1:\nreference to invalid character number\n"},
      {"a surrogate reference", "<r>\n<a>&#xD800;</a></r>", {"<r>", "<a>"},
       "Parse error at line 2:\nreference to invalid character number\n"},
      {"predefined entities", "<r><a k='&lt;&amp;&quot;'>&lt;&gt;&amp;&apos;&quot;</a></r>",
       {"<r>", "<a [k][<&\"]>", "</a>[<>&'\"]", "</r>[]"},
       ""},
      {"internal entities",
       "<!DOCTYPE r [<!ENTITY e 'v&lt;'><!ENTITY f '&e;&e;'>]><r><a k='&f;'>x&e;y&f;</a></r>",
       {"<r>", "<a [k][v<v<]>", "</a>[xv<yv<v<]", "</r>[]"},
       ""},
      {"an entity holding markup",
       "<!DOCTYPE r [<!ENTITY m '<b>in</b>tail'>]><r><a>x&m;</a></r>",
       {"<r>", "<a>", "<b>", "</b>[in]", "</a>[tail]", "</r>[]"},
       ""},
      {"an undefined entity", "<r><a>&u;</a></r>", {"<r>", "<a>"}, kUndefinedEntity},
      {"a recursive entity", "<!DOCTYPE r [<!ENTITY e '&f;'><!ENTITY f '&e;'>]><r><a>&e;</a></r>",
       {"<r>", "<a>"}, "Parse error at line 1:\nrecursive entity reference\n"},
      {"CDATA sections", "<r><a>x<![CDATA[<y>&amp;]]]]><![CDATA[>]]>z</a></r>",
       {"<r>", "<a>", "</a>[x<y>&amp;]]>z]", "</r>[]"},
       ""},
      {"comments and processing instructions are not text",
       "<?pi before?><!--c--><r><a>x<!--c-->y<?pi d?>z</a><?pi?></r><!--after-->",
       {"<r>", "<a>", "</a>[xyz]", "</r>[]"},
       ""},
      {"attributes in document order, names as written",
       "<r><n:a z='1' a='' xmlns:n='u' n:m='3'/></r>",
       {"<r>", "<n:a [z][1][a][][xmlns:n][u][n:m][3]>", "</n:a>[]", "</r>[]"},
       ""},
      {"attributes defaulted by the document type",
       "<!DOCTYPE r [<!ATTLIST a d CDATA 'def' e CDATA #IMPLIED>]><r><a k='1'/><a d='x'/></r>",
       {"<r>", "<a [k][1][d][def]>", "</a>[]", "<a [d][x]>", "</a>[]", "</r>[]"},
       ""},
      {"a duplicate attribute", "<r><a x='1' x='2'/></r>", {"<r>"},
       "Parse error at line 1:\nduplicate attribute\n"},
      {"empty elements", "<r><a/><a></a><a>\t</a></r>",
       {"<r>", "<a>", "</a>[]", "<a>", "</a>[]", "<a>", "</a>[\t]", "</r>[]"},
       ""},
      {"white space: line ends and attribute values normalised",
       "<r>\r\n <a k='a\tb\r\nc' j=' x '> x \r y \r\n</a>\n</r>",
       {"<r>", "<a [k][a b c][j][ x ]>", "</a>[ x \n y \n]", "</r>[\n]"},
       ""},
      {"text before, between and after children",
       "<r>one<a>two</a>three<b/>four</r>",
       {"<r>", "<a>", "</a>[two]", "<b>", "</b>[]", "</r>[four]"},
       ""},
      {"text in many runs joined",
       "<!DOCTYPE r [<!ENTITY e 'E'>]><r><a>1&e;2&amp;3<![CDATA[4]]>5&#54;\n7</a></r>",
       {"<r>", "<a>", "</a>[1E2&3456\n7]", "</r>[]"},
       ""},
      {"a mismatched tag on line 3", "<r>\n\n<a></b></r>", {"<r>", "<a>"},
       "Parse error at line 3:\nmismatched tag\n"},
      {"an unquoted attribute", "<r>\n<a x=1/></r>", {"<r>"},
       "Parse error at line 2:\nnot well-formed (invalid token)\n"},
      {"text before the root", "x<r/>", {}, "Parse error at line 1:\nnot well-formed (invalid token)\n"},
      {"a second root", "<r/>\n<r/>", {"<r>", "</r>[]"},
       "Parse error at line 2:\njunk after document element\n"},
      {"an unclosed document: the string parse waits for more", "<r><a>x", {"<r>", "<a>"}, ""},
      {"invalid UTF-8", "<r><a>\xC3(</a></r>", {"<r>", "<a>"},
       "Parse error at line 1:\nnot well-formed (invalid token)\n"},
      {"an unknown encoding", "<?xml version='1.0' encoding='X-NONE'?><r/>", {},
       "Parse error at line 1:\nunknown encoding\n"},
  };
  return cases;
}

// Plain expat is checked against the table first, so a failure shows whether expat itself or the
// wrapper departs from the expected events.
TEST_F(XmlCrosscheck, AwkwardDocumentsFedWholeGiveWhatPlainExpatGives) {
  for (const awkward_case& c : Awkward_cases()) {
    plain_parse_type plain = Plain(c.document, false);
    EXPECT_EQ(plain.trace.events, c.events) << c.what << ": plain expat";
    EXPECT_EQ(plain.trace.output, c.error) << c.what << ": plain expat";
    Expect_same(Wrapped(plain.names, {c.document}), plain.trace, c.what);
  }
}

TEST_F(XmlCrosscheck, AwkwardDocumentsSplitIntoTwoStringsAtEveryByte) {
  for (const awkward_case& c : Awkward_cases()) {
    plain_parse_type plain = Plain(c.document, false);
    // Starts at 1 and stops before the size, so neither piece is empty. The cuts fall inside
    // multi-byte characters, references, tags and the byte order mark, yet the result must equal
    // that of the unsplit document.
    for (size_t split = 1; split < c.document.size(); split++) {
      trace_type got = Wrapped(plain.names, {c.document.substr(0, split), c.document.substr(split)});
      Expect_same(got, plain.trace, std::string(c.what) + ", split at " + std::to_string(split));
      // One bad split is enough to diagnose; the neighbouring ones would mostly repeat it.
      if (HasFailure()) return;
    }
  }
}

TEST_F(XmlCrosscheck, AwkwardDocumentsAsFilesEndTheDocument) {
  for (const awkward_case& c : Awkward_cases()) {
    plain_parse_type plain = Plain(c.document, true);
    Expect_same(Wrapped_file(plain.names, c.document), plain.trace, c.what);
  }
  plain_parse_type unclosed = Plain("<r>\n<a>x", true);
  EXPECT_EQ(unclosed.trace.output, "Parse error at line 2:\nno element found\n");
  Expect_same(Wrapped_file(unclosed.names, "<r>\n<a>x"), unclosed.trace, "an unclosed file");
}

// Every byte of an awkward tail in turn sits at each of the first three file block boundaries.
TEST_F(XmlCrosscheck, FileBlockBoundariesCutThroughCharactersAndMarkup) {
  // Mixes two-, three- and four-byte characters, references, an empty CDATA section that adds no
  // text, and a "\r\n" that must arrive as one "\n" even when the boundary separates its two
  // bytes.
  const std::string tail =
      "<a k='\xC3\xA9\xF0\x9D\x84\x9E'>\xE6\xBC\xA2\xF0\x9D\x84\x9E&amp;&#x10FFFF;<![CDATA[]]>\r\n</a></r>";
  const std::vector<std::string> expected = {
      "<r>", "<a [k][\xC3\xA9\xF0\x9D\x84\x9E]>", "</a>[\xE6\xBC\xA2\xF0\x9D\x84\x9E&\xF4\x8F\xBF\xBF\n]", "</r>[]"};
  for (size_t boundary : {size_t(8196), size_t(16392), size_t(32784)}) {
    for (size_t shift = 0; shift <= tail.size(); shift++) {
      std::string head = "<r><!--";
      // The comment pads the head to exactly boundary - shift bytes: 7 for the opening, the dots,
      // and 3 for "-->". With boundary 8196 and shift 5 there are 8181 dots and a head of 8191
      // bytes, so five bytes of the tail come before the boundary. At the largest shift the
      // document ends right on it.
      head += std::string(boundary - shift - head.size() - 3, '.') + "-->";
      std::string document = head + tail;
      plain_parse_type plain = Plain(document, true);
      ASSERT_EQ(plain.trace.events, expected);
      Expect_same(Wrapped_file(plain.names, document), plain.trace,
                  "boundary " + std::to_string(boundary) + ", shift " + std::to_string(shift));
      if (HasFailure()) return;
    }
  }
}

TEST_F(XmlCrosscheck, Utf16FilesAcrossBlockBoundaries) {
  // A surrogate pair and a BOM-marked document whose block boundaries fall at every unit of the element.
  for (size_t shift = 0; shift < 24; shift++) {
    // BOM and "<r>", then a comment that ends where the element starts, shift units before the boundary.
    std::string comment = "<!--" + std::string(4094 - shift - 7, '.') + "-->";
    // The byte order mark takes 2 bytes and "<r>" 6, so the cut at 8 falls between r's start tag
    // and the element a.
    std::string document = kUtf16LeDocument.substr(0, 8);
    // An ASCII character becomes a UTF-16LE unit by adding a zero high byte.
    for (char c : comment) document += std::string{c, '\0'};
    document += kUtf16LeDocument.substr(8);
    // Confirms where the element starts: the comment has 4094 - shift characters of 2 bytes, and 8
    // bytes precede it, making 8196 - 2 * shift. At shift 10 the nine units of the start tag and
    // the first surrogate lie before the boundary, and the second surrogate after it.
    ASSERT_EQ(document.size() - kUtf16LeDocument.size() + 8, 8196 - 2 * shift);
    plain_parse_type plain = Plain(document, true);
    ASSERT_EQ(plain.trace.output, "") << shift;
    Expect_same(Wrapped_file(plain.names, document), plain.trace, "shift " + std::to_string(shift));
  }
}

TEST_F(XmlCrosscheck, LargeDocuments) {
  struct large_case {
    const char* what;
    std::string document;
    // Checked against plain expat before the wrapper runs, so that a document cut short cannot
    // pass as agreement. Four events are the start and end of r and of a; the nested case has two
    // per level.
    size_t events;
  };
  const size_t depth = kDefaultXmlDepth;  // as deep as elements may nest
  std::string deep;
  for (size_t i = 0; i < depth; i++) deep += "<d>";
  deep += "x";
  for (size_t i = 0; i < depth; i++) deep += "</d>";
  const large_case cases[] = {
      {"deep nesting", deep, 2 * depth},
      {"a long text in a multi-byte script", "<r><a>" + [] {
         std::string s;
         for (int i = 0; i < 1000000; i++) s += "\xE6\xBC\xA2";
         return s;
       }() + "</a></r>", 4},
      {"a long attribute value", "<r><a k='" + std::string(3000000, 'v') + "' j='" + std::string(5, 'w') + "'/></r>",
       4},
      {"many attributes", "<r><a" + [] {
         std::string s;
         for (int i = 0; i < 20000; i++) s += " k" + std::to_string(i) + "='" + std::to_string(i) + "'";
         return s;
       }() + "/></r>", 4},
  };
  for (const large_case& c : cases) {
    plain_parse_type plain = Plain(c.document, true);
    ASSERT_EQ(plain.trace.output, "") << c.what;
    ASSERT_EQ(plain.trace.events.size(), c.events) << c.what;
    Expect_same(Wrapped(plain.names, {c.document}), plain.trace, c.what);
    Expect_same(Wrapped_file(plain.names, c.document), plain.trace, std::string(c.what) + " as a file");
  }
}

// Expectations are written by hand here, since the subject is how successive strings join up. A
// second complete document counts as a second root of the first, and after an error further
// strings add no events.
TEST_F(XmlCrosscheck, OneParserForEveryParse) {
  struct sequence_case {
    const char* what;
    std::vector<std::string> strings;
    std::vector<std::string> events;
    std::string error;
  };
  const sequence_case cases[] = {
      {"the same document twice", {"<r><a>1</a></r>", "<r><a>1</a></r>"},
       {"<r>", "<a>", "</a>[1]", "</r>[]"}, "Parse error at line 1:\njunk after document element\n"},
      {"text gathered across strings", {"<r><a>x", "y", "</a>z", "</r>"},
       {"<r>", "<a>", "</a>[xy]", "</r>[z]"}, ""},
      {"an error stays", {"<r><a></b>", "<r/>"}, {"<r>", "<a>"}, "Parse error at line 1:\nmismatched tag\n"},
  };
  for (const sequence_case& c : cases) {
    trace_type got = Wrapped({"r", "a"}, c.strings);
    EXPECT_EQ(got.events, c.events) << c.what;
    EXPECT_EQ(got.output, c.error) << c.what;
  }
}

TEST_F(XmlCrosscheck, AFileContinuesTheStringsAndEndsTheDocument) {
  ovtest::TempDir dir;
  std::string path = dir.path() + "/rest.xml";
  // The string below ends with \xE6, the first byte of a three-byte character whose other two open
  // this file, so the character is whole only if both inputs reach the same parser.
  std::ofstream(path, std::ios::binary) << "\xBC\xA2</a>\n<a>y</a></r>\n";
  Start({"r", "a"});
  std::string output = ovtest::Run_to_exit([&] {
                         XML_Expat::Instance().parseString("<r><a>\xE6");
                         XML_Expat::Instance().parseFile(path.c_str());
                         XML_Expat::Instance().parseString("<!---->");
                       }).output;
  EXPECT_EQ(Seen().events,
            (std::vector<std::string>{"<r>", "<a>", "</a>[\xE6\xBC\xA2]", "<a>", "</a>[y]", "</r>[]"}));
  EXPECT_EQ(output, "Parse error at line 3:\nparsing finished\n");
}

TEST_F(XmlCrosscheck, AParserLeftInsideAHandlerByAnEndingThreadIsFreedByTheNextRun) {
  Start({});
  // The name a occurs only inside the entity m, so the thread ends while expat is still expanding
  // that entity, with r, c and b open.
  XML_Expat::Instance().addElementCharCallback("a", {End_thread, nullptr});
  // Inside an entity with markup, inside an element, with a long text gathered.
  const std::string document = "<!DOCTYPE r [<!ENTITY m '<b><a/></b>'>]><r>" + std::string(10000, 't') + "<c>&m;";
  struct run_type {
    const std::string* document;
    // Set after parseString returns, so it stays false when the handler ends the thread first.
    bool returned = false;
  } parse{&document};
  pthread_t thread;
  auto run = [](void* data) -> void* {
    auto* parse = static_cast<run_type*>(data);
    XML_Expat::Instance().parseString(*parse->document);
    parse->returned = true;
    return nullptr;
  };
  ASSERT_EQ(pthread_create(&thread, nullptr, run, &parse), 0);
  // The join must come before parse is read: the thread writes to it, and it lives on this
  // function's stack.
  pthread_join(thread, nullptr);
  EXPECT_FALSE(parse.returned) << "the thread ends inside the handler";
  EXPECT_FALSE(XML_Expat::Instance().Parsing());
  plain_parse_type plain = Plain("<r><a>x</a></r>", false);
  // Wrapped resets the instance first, so neither the gathered run of 't' nor the open elements
  // may show in this parse.
  Expect_same(Wrapped(plain.names, {"<r><a>x</a></r>"}), plain.trace, "the next run's parse");
}

}  // namespace
