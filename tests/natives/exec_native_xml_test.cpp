// The XML natives with applet handlers: the arrays a handler gets, nested parses and handlers whose frame
// has ended, and a new run that starts without the handlers and parser of the last.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "../interpreter/exec_test_support.h"
#include "host/host_window.h"
#include "interpreter/arrays.h"
#include "interpreter/data_stack.h"
#include "interpreter/interpret.h"
#include "natives/exec_native_xml.h"
#include "natives/native_exec.h"
#include "natives/xml_expat.h"
#include "program/implicit_frees.h"

namespace {

using runtimetest::Ending;

// Builds small verbs as code trees, registers them as handlers for element names, feeds XML to the
// parse natives and compares what the handlers wrote or kept. A test has to finish its code first,
// then call Ready, then register and parse. Handlers and the parser are shared state that outlasts
// a single call, so the fixture initializes the XML natives at both ends of a test. Errors are
// caught around Call_with_text, while Parse collects the output of a run that goes through.
enum xml_row : int32_t { kAddAttribute = 263, kAddValue = 264, kParseString = 265, kParseFile = 266, kReset = 267 };

class XmlNatives : public exectest::ExecTest {
 protected:
  void SetUp() override {
    ExecTest::SetUp();
    Init_exec_native();
    Init_exec_native_xml();
    mainWindow = &window_;  // handlers that call natives check the window
  }
  void TearDown() override {
    mainWindow = nullptr;
    // Drops the handlers, which refer to code that belongs to the test now ending.
    Init_exec_native_xml();
    ExecTest::TearDown();
  }

  // Opens a verb of two char-array parameters; the caller gives its body and closes it.
  void Begin_handler(decl_type** name, decl_type** second) {
    // The verb stays open on return, so the parameters can be used in the body before End_code
    // closes it.
    b.Begin_code(verb, "handler");
    *name = b.Param(array_decl, "name");
    *second = b.Param(array_decl, "second");
  }
  // A handler that writes "name=text;".
  code_type* Writer() {
    decl_type *name, *text;
    Begin_handler(&name, &text);
    b.Body({b.Write(string_write_inst, b.Id(name)), b.Write_string("="), b.Write(string_write_inst, b.Id(text)),
            b.Write_string(";")});
    return b.End_code();
  }
  // Ready to run: the parameters' frees and the globals.
  void Ready() {
    // Works on the tree as it stands, so it has to follow the last End_code; the frees it adds
    // release the arrays a handler gets.
    Make_implicit_free_stmts(b.Tree());
    Open_globals();
  }

  static int32_t String(const std::string& text) {
    // Empty text is the nil handle, not an array of length zero.
    if (text.empty()) return 0;
    int32_t h = New_row_array(1, int32_t(text.size()), 1);
    Set_chars(h, text);  // every byte, a zero byte too
    return h;
  }
  // Registers a handler for an element with the frame that holds its outer names.
  static void Register(int32_t row, const char* element, code_type* code, long frame = 1) {
    Push_stack_frame(Get_static_link());
    Push_stack(3);
    int32_t name = String(element);
    Set_local_handle(1, name);
    Set_local_code(2, code);
    // The frame is passed as a stack index. The native later uses it to find the handler's outer
    // names and to notice that the frame has ended.
    Set_local_stack_index(3, int32_t(frame));
    Exec_native_method(row);
    Pop_stack_frame();
    // The caller gives up its own handle to the name; the registration must go on working without
    // it.
    Free_handle(&name);
  }
  // Runs a parse native on a text; returns what it printed.
  OVHostWindow window_{true};  // a headless window that stays valid

  // Successive calls feed the same parser, so a document may come in pieces. That is why many
  // tests leave their root element open.
  static std::string Parse(const std::string& text, int32_t row = kParseString) {
    return ovtest::Run_to_exit([&] { Call_with_text(row, text); }).output;
  }
  static void Call_with_text(int32_t row, const std::string& text) {
    Push_stack_frame(Get_static_link());
    Push_stack(1);
    int32_t h = String(text);
    Set_local_handle(1, h);
    Exec_native_method(row);
    Pop_stack_frame();
    Free_handle(&h);
  }
};

TEST_F(XmlNatives, ValueHandlersGetTheNameAndTheTextOrNil) {
  code_type* writer = Writer();
  Ready();
  Register(kAddValue, "a", writer);
  // The text counts from the last tag inside the element: the child discards "one", "two" belongs
  // to the child, and "three" remains. The empty element passes nil, which writes nothing after
  // the equals sign.
  EXPECT_EQ(Parse("<r><a>one<b>two</b>three</a><a/>"), "a=three;a=;");
  EXPECT_EQ(Live_handles(), 0) << "the handler's arrays are released";
}

TEST_F(XmlNatives, AwkwardTextArrivesByteForByte) {
  code_type* writer = Writer();
  Ready();
  struct awkward_case {
    const char* what;
    std::vector<std::string> strings;  // parsed in turn
    std::string written;
  };
  // The expected bytes are UTF-8 whatever the input's encoding. "&#x10F" and "FFF;" join to
  // U+10FFFF, bytes F4 8F BF BF, and the line break CR LF arrives as a single LF. The UTF-16 texts
  // give their lengths, 15 and 9, because they contain zero bytes; the cut falls between the bytes
  // 22 and 6F of U+6F22.
  const awkward_case cases[] = {
      {"multi-byte name and text", {"<r><\xC3\xA9>\xE6\xBC\xA2\xF0\x9D\x84\x9E</\xC3\xA9>"},
       "\xC3\xA9=\xE6\xBC\xA2\xF0\x9D\x84\x9E;"},
      {"a character split between two strings", {"<r><a>\xE6\xBC", "\xA2</a>"}, "a=\xE6\xBC\xA2;"},
      {"a reference split between two strings", {"<r><a>&#x10F", "FFF;&am", "p;</a>"}, "a=\xF4\x8F\xBF\xBF&;"},
      {"runs of text joined", {"<r><a>1&lt;<![CDATA[2]]><!--c-->&#x33;\r\n4</a>"}, "a=1<23\n4;"},
      {"white space only", {"<r><a> </a>"}, "a= ;"},
      {"ISO-8859-1 text", {"<?xml version='1.0' encoding='ISO-8859-1'?><r><a>\xE9</a>"}, "a=\xC3\xA9;"},
      {"UTF-16 with a byte order mark, split inside a character",
       {std::string("\xFF\xFE<\0r\0>\0<\0a\0>\0\x22", 15), std::string("\x6F<\0/\0a\0>\0", 9)},
       "a=\xE6\xBC\xA2;"},
  };
  for (const awkward_case& c : cases) {
    // Each case opens its own root and may change the encoding, so it needs a fresh parser. This
    // also drops the handlers, which is why both are registered again.
    Init_exec_native_xml();
    Register(kAddValue, "a", writer);
    Register(kAddValue, "\xC3\xA9", writer);
    std::string written;
    // The output comes from whichever piece closes the element, so the pieces' outputs are joined.
    for (const std::string& text : c.strings) written += Parse(text);
    EXPECT_EQ(written, c.written) << c.what;
  }
  EXPECT_EQ(Live_handles(), 0) << "the handlers' arrays are released";
}

TEST_F(XmlNatives, AttributeHandlersGetAnArrayOfNamesAndValues) {
  decl_type* kept = b.Var(array_decl, "kept");
  decl_type *name, *list;
  Begin_handler(&name, &list);
  // Assigning to a global keeps the list alive after the handler's own parameter has been
  // released.
  b.Body({b.Assign(kept, b.Id(list))});
  code_type* keeper = b.End_code();
  Ready();
  // The assignment replaces whatever handle the global holds, so it must start as nil.
  Set_global_handle(Index(kept), 0);
  Register(kAddAttribute, "a", keeper);
  EXPECT_EQ(Parse("<r><a x='1' y=''>t</a>"), "");
  int32_t kept_list = Get_global_handle(Index(kept));
  // Two attributes make four elements, name and value in turn.
  ASSERT_EQ(Array_num(kept_list, 0), 4);
  // An empty attribute value arrives as one space, not as nil.
  const char* expected[] = {"x", "1", "y", " "};
  for (int i = 0; i < 4; i++) {
    std::string text;
    // The elements start at slot 4 of the array, so i from 0 to 3 reads slots 4 to 7.
    Get_string(&text, Get_handle_handle(kept_list, 4 + i));
    EXPECT_EQ(text, expected[i]) << i;
  }
  Parse("<a/>");
  EXPECT_EQ(Get_global_handle(Index(kept)), 0) << "no attributes: nil";
}

TEST_F(XmlNatives, ALongTextNodeArrivesWhole) {
  decl_type* kept = b.Var(array_decl, "kept");
  decl_type *name, *text;
  Begin_handler(&name, &text);
  b.Body({b.Assign(kept, b.Id(text))});
  code_type* keeper = b.End_code();
  Ready();
  Set_global_handle(Index(kept), 0);
  Register(kAddValue, "a", keeper);
  // Expat may deliver long text in several pieces. The handler must run once with them joined;
  // otherwise the global would keep just the last piece.
  Parse("<r><a>" + std::string(100000, 'k') + "</a>");
  EXPECT_EQ(Array_num(Get_global_handle(Index(kept)), 0), 100000);
}

TEST_F(XmlNatives, ResettingInsideAHandlerIsHarmless) {
  // Declares a verb that stands for the native row, so that handler code can call it.
  decl_type* reset = b.Begin_native_code(verb, "xml_reset_handlers", kReset);
  b.End_code();
  decl_type *name, *second;
  Begin_handler(&name, &second);
  b.Body({b.Write_string("called;"), b.Call(reset, {})});
  code_type* resetter = b.End_code();
  Ready();
  Register(kAddValue, "a", resetter);
  // The first element's handler removes its own registration while it runs, and the second element
  // finds none, so the text appears once.
  EXPECT_EQ(Parse("<r><a/><a/>"), "called;");
}

TEST_F(XmlNatives, AHandlerThatParsesStopsTheRun) {
  decl_type* parse = b.Begin_native_code(verb, "xml_parse_string", kParseString);
  b.Param(array_decl, "text");
  b.End_code();
  decl_type *name, *second;
  Begin_handler(&name, &second);
  b.Body({b.Call(parse, {b.String("<x/>")})});
  code_type* nested = b.End_code();
  Ready();
  Register(kAddValue, "a", nested);
  runtimetest::Expect_applet_error([&] { Call_with_text(kParseString, "<r><a/>"); },
                                   "An XML handler cannot parse XML.");
  // The error leaves through the outer parse, which must still clear its mark; left set, it would
  // make later parses look nested.
  EXPECT_FALSE(XML_Expat::Instance().Parsing());
}

TEST_F(XmlNatives, AHandlerWhoseFrameEndedStopsTheRun) {
  code_type* writer = Writer();
  Ready();
  // Registered with the frame of a procedure that then returns; another frame takes its place.
  Push_stack_frame(Get_static_link());
  Push_stack(2);
  // This is only a position in the stack: the next frame pushed at the same height gets the same
  // number, so the index alone cannot tell the two apart.
  long frame = base_stack_index;
  Register(kAddValue, "a", writer, frame);
  Pop_stack_frame();
  // The parse native's own frame now sits where the procedure's was, with the same links.
  runtimetest::Expect_applet_error([&] { Call_with_text(kParseString, "<r><a/>"); },
                                   "An XML handler was called after the frame it was registered with had ended.");
}

TEST_F(XmlNatives, AHandlerOfARunningFrameRunsInIt) {
  code_type* writer = Writer();
  Ready();
  Push_stack_frame(Get_static_link());
  Push_stack(2);
  // The frame is still open when the parse below runs, so the handler may be called.
  Register(kAddValue, "a", writer, base_stack_index);
  EXPECT_EQ(Parse("<r><a>in</a>"), "a=in;");
  Pop_stack_frame();
}

TEST_F(XmlNatives, EachRegistrationKeepsItsOwnFrame) {
  // A verb nested in another reads the outer verb's local; two calls of the outer verb register it.
  b.Begin_code(verb, "outer");
  decl_type* tag = b.Var(integer_decl, "tag");
  decl_type *name, *text;
  Begin_handler(&name, &text);
  // The tag is not the handler's own local; it is found through the frame given at registration,
  // so one verb can write different numbers.
  b.Body({b.Write(integer_write, b.Id(tag)), b.Write_string(";")});
  code_type* reader = b.End_code();
  code_type* outer = b.End_code();
  Ready();
  // Stands in for a call of the outer verb: opens a frame of its size, sets the tag and returns
  // the index with the frame left open.
  auto call_outer = [&](int32_t value) {
    Push_stack_frame(Get_static_link());
    Push_stack(outer->frame_size);
    Set_local_integer(tag->data.var_expr->local_offset, value);
    return base_stack_index;
  };
  Register(kAddValue, "a", reader, call_outer(1));
  Register(kAddValue, "b", reader, call_outer(2));
  EXPECT_EQ(Parse("<r><a/><b/>"), "1;2;");
  Pop_stack_frame();  // the second call returns; the first runs on
  // The root is still open from the parse above, so this element continues the same document.
  EXPECT_EQ(Parse("<a/>"), "1;");
  runtimetest::Expect_applet_error([&] { Call_with_text(kParseString, "<b/>"); },
                                   "An XML handler was called after the frame it was registered with had ended.");
  Pop_stack_frame();
}

TEST_F(XmlNatives, ANewRunStartsWithoutHandlersAndWithAFreshParser) {
  code_type* writer = Writer();
  Ready();
  Register(kAddValue, "a", writer);
  EXPECT_EQ(Parse("<r><a>1</a></r>"), "a=1;");
  // Anything after the closed root is an error. Searching backwards from position 0 matches only
  // at the start, so this checks how the output begins.
  EXPECT_EQ(Parse("<r/>").rfind("Parse error at line 1:\n", 0), 0u) << "the document has ended";
  Init_exec_methods();  // as each run starts
  // The old parser would report an error for a second root and an old handler would write "a=2;",
  // so empty output rules out both.
  EXPECT_EQ(Parse("<s><a>2</a>"), "") << "a fresh parser, and no handler of the last run";
  Register(kAddValue, "a", writer);
  EXPECT_EQ(Parse("<a>3</a></s>"), "a=3;");
}

TEST_F(XmlNatives, ParseFileWithoutADownloadManagerDoesNothing) {
  code_type* writer = Writer();
  Ready();
  Register(kAddValue, "a", writer);
  EXPECT_EQ(Parse("http://127.0.0.1:9/doc.xml", kParseFile), "");
  // The file request must leave the parser idle and the handler registered, so an ordinary parse
  // still works.
  EXPECT_EQ(Parse("<r><a>still open</a>"), "a=still open;");
}

}  // namespace
