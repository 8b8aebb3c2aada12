// The XML wrapper with recording handlers: which handler runs, which text an element gets, how string and
// file parses continue one document, how a failing handler stops the parse, what hostile documents get
// (nesting and the parser's memory held to the budget), and how a stop check ends a long parse.
#include <gtest/gtest.h>
#include <pthread.h>

#include <cstdio>
#include <fstream>
#include <functional>
#include <stdexcept>
#include <string>
#include <vector>

#include "foundation/budgets.h"
#include "natives/xml_expat.h"
#include "ov_test.h"

namespace {

// What the handlers saw, in order.
std::vector<std::string>& Log() {
  static std::vector<std::string> log;
  return log;
}

void Record_start(const char* name, const char** attributes, void* tag) {
  std::string line = std::string(static_cast<const char*>(tag)) + " " + name + ":";
  for (const char** a = attributes; *a; a++) line += " [" + std::string(*a) + "]";
  Log().push_back(line);
}

void Record_end(const char* name, const std::string& text, void* tag) {
  Log().push_back(std::string(static_cast<const char*>(tag)) + " " + name + ": [" + text + "]");
}

void Reset_inside(const char*, const std::string&, void*) {
  XML_Expat::Instance().resetCallbacks();
  Log().push_back("reset");
}

void Fail(const char*, const std::string&, void*) { throw std::runtime_error("handler failed"); }

// Runs body on a thread with the engine thread's stack (256 MB).
void On_engine_stack(const std::function<void()>& body) {
  pthread_attr_t attributes;
  pthread_attr_init(&attributes);
  pthread_attr_setstacksize(&attributes, size_t(256) << 20);
  pthread_t thread;
  auto run = [](void* call) -> void* {
    (*static_cast<const std::function<void()>*>(call))();
    return nullptr;
  };
  ASSERT_EQ(pthread_create(&thread, &attributes, run, const_cast<std::function<void()>*>(&body)), 0);
  pthread_join(thread, nullptr);
  pthread_attr_destroy(&attributes);
}

// A document whose entity e<k> names e<k-1>, down to e0 = "x", and whose element a holds e<levels>.
std::string Entity_chain(int levels) {
  std::string text = "<!DOCTYPE r [\n<!ENTITY e0 \"x\">\n";
  text.reserve(size_t(levels) * 32 + 64);
  char line[64];
  for (int k = 1; k <= levels; k++) {
    text.append(line, size_t(std::snprintf(line, sizeof line, "<!ENTITY e%d \"&e%d;\">\n", k, k - 1)));
  }
  return text + "]><r><a>&e" + std::to_string(levels) + ";</a></r>";
}

// count elements a nested, opened and never closed.
std::string Nest(size_t count) {
  std::string text;
  text.reserve(count * 3);
  for (size_t i = 0; i < count; i++) text += "<a>";
  return text;
}

// A flat document of about `bytes` bytes of empty elements a.
std::string Flat(size_t bytes) {
  std::string text = "<r>";
  text.reserve(bytes + 8);
  while (text.size() < bytes) text += "<a/>";
  return text + "</r>";
}

// Elements ended, counted by a handler, and the stop checks of the tests: once a handler has recorded a
// line, or once 1,500,000 elements have ended.
long s_ended = 0;
void Count_end(const char*, const std::string&, void*) { s_ended++; }
bool Stop_after_a_record() { return !Log().empty(); }
bool Stop_after_many() { return s_ended >= 1500000; }

char kFirst[] = "first";
char kSecond[] = "second";
char kEnd[] = "end";

class XmlWrapper : public testing::Test {
 protected:
  void SetUp() override {
    XML_Expat::Instance().Reset();
    Log().clear();
  }
  void TearDown() override { XML_Expat::Instance().Reset(); }

  static void On_start(const char* name, char* tag) {
    XML_Expat::Instance().addElementAttributeCallback(name, {Record_start, tag});
  }
  static void On_end(const char* name) { XML_Expat::Instance().addElementCharCallback(name, {Record_end, kEnd}); }

  // Parses a string; returns what it printed.
  static std::string Parse(const std::string& text) {
    return ovtest::Run_to_exit([&] { XML_Expat::Instance().parseString(text); }).output;
  }
  static std::string Parse_file(const std::string& path) {
    return ovtest::Run_to_exit([&] { XML_Expat::Instance().parseFile(path.c_str()); }).output;
  }
};

TEST_F(XmlWrapper, TheFirstRegistrationWinsUntilTheHandlersAreReset) {
  On_start("a", kFirst);
  On_start("a", kSecond);
  Parse("<r><a x='1' y=''/>");
  XML_Expat::Instance().resetCallbacks();
  On_start("a", kSecond);
  Parse("<a/>");
  EXPECT_EQ(Log(), (std::vector<std::string>{"first a: [x] [1] [y] []", "second a:"}));
}

TEST_F(XmlWrapper, AnElementGetsTheTextAfterItsLastChild) {
  On_end("a");
  On_end("b");
  On_end("e");
  EXPECT_EQ(Parse("<r><a>one<b>two</b>three</a><a>x<c/>y</a><e/><e> </e>"), "");
  EXPECT_EQ(Log(), (std::vector<std::string>{"end b: [two]", "end a: [three]", "end a: [y]", "end e: []",
                                              "end e: [ ]"}));
}

TEST_F(XmlWrapper, StringsContinueOneDocument) {
  On_end("a");
  Parse("<r><a>on");
  Parse("e</a>");
  Parse("<a>" + std::string(100000, 'z') + "</a>");
  ASSERT_EQ(Log().size(), 2u);
  EXPECT_EQ(Log()[0], "end a: [one]");
  EXPECT_EQ(Log()[1].size(), std::string("end a: []").size() + 100000) << "a long text node arrives whole";
}

TEST_F(XmlWrapper, MalformedDocumentsPrintTheParseError) {
  On_end("a");
  EXPECT_EQ(Parse("<r>\n<a></b>"), "Parse error at line 2:\nmismatched tag\n");
  EXPECT_TRUE(Log().empty());
}

TEST_F(XmlWrapper, AfterACompleteFileEveryParseFails) {
  ovtest::TempDir dir;
  std::string path = dir.path() + "/doc.xml";
  std::ofstream(path) << "<r><a>" << std::string(20000, 'q') << "</a></r>\n";
  On_end("a");
  EXPECT_EQ(Parse_file(path), "");
  ASSERT_EQ(Log().size(), 1u);
  EXPECT_EQ(Log()[0].size(), std::string("end a: []").size() + 20000) << "a text across file blocks";
  std::string second = Parse_file(path);
  EXPECT_EQ(second.rfind("Parse error at line ", 0), 0u) << second;
  EXPECT_EQ(Log().size(), 1u) << "no handler after a finished document";
  EXPECT_EQ(Parse_file(dir.path() + "/missing.xml"), "") << "a file that cannot be opened: nothing";
  XML_Expat::Instance().Reset();
  EXPECT_EQ(Parse("<r/>"), "") << "a fresh parser after a reset";
}

TEST_F(XmlWrapper, ResettingInsideAHandlerIsHarmless) {
  XML_Expat::Instance().addElementCharCallback("a", {Reset_inside, nullptr});
  Parse("<r><a/><a/>");
  EXPECT_EQ(Log(), std::vector<std::string>{"reset"});
}

TEST_F(XmlWrapper, AFailingHandlerStopsTheParseAndItsErrorComesOut) {
  XML_Expat::Instance().addElementCharCallback("a", {Fail, nullptr});
  On_end("b");
  EXPECT_THROW(XML_Expat::Instance().parseString("<r><a/><b/>"), std::runtime_error);
  EXPECT_TRUE(Log().empty()) << "no handler after the failure";
  EXPECT_FALSE(XML_Expat::Instance().Parsing());
}

TEST_F(XmlWrapper, AnEntityChainTooLongForTheStackIsRefused) {
  On_end("a");
  EXPECT_EQ(Parse(Entity_chain(1000)), "");
  EXPECT_EQ(Log(), std::vector<std::string>{"end a: [x]"}) << "a chain of modest length expands";
  XML_Expat::Instance().Reset();
  Log().clear();
  On_end("a");
  // About 30 MB: expanded by recursion, a million levels would overflow even the engine thread's stack.
  std::string text = Entity_chain(1000000);
  std::string output;
  On_engine_stack([&] { output = Parse(text); });
  EXPECT_EQ(output.rfind("Parse error at line ", 0), 0u) << output.substr(0, 200);
  EXPECT_NE(output.find("too many entity declarations"), std::string::npos) << output.substr(0, 200);
  EXPECT_TRUE(Log().empty()) << "no handler for the refused document";
}

// Elements nest as deep as the setting allows (10000 by default); one more is refused. A deep nest costs
// hundreds of bytes a level in the parser, so a 3 MB nest, as a string or a file, is refused early, as the
// process's peak shows.
TEST_F(XmlWrapper, ElementsNestedPastTheLimitAreRefused) {
  struct depth_case {
    const char* setting;  // null for the default
    size_t limit;
  } cases[] = {{nullptr, kDefaultXmlDepth}, {"50", 50}};
  for (const depth_case& c : cases) {
    ovtest::ScopedHome home;
    if (c.setting) home.Write_setting(kXmlDepthSetting, c.setting);
    XML_Expat::Instance().Reset();
    EXPECT_EQ(Parse(Nest(c.limit)), "") << c.limit;
    EXPECT_EQ(Parse("<a>"), "Parse error at line 1:\nelements nested deeper than " + std::to_string(c.limit) +
                                " (setting Security/XmlDepthLimit)\n");
  }
  ovtest::TempDir dir;
  const std::string nest = Nest(1000000);
  std::ofstream(dir.path() + "/nest.xml") << nest;
  for (bool file : {false, true}) {
    ovtest::ChildRun run = ovtest::Run_in_child([&] {
      XML_Expat::Instance().Reset();
      std::string said = file ? Parse_file(dir.path() + "/nest.xml") : Parse(nest);
      return said.find("elements nested deeper than 10000") != std::string::npos ? 0 : 1;
    });
    EXPECT_EQ(run.exit_code, 0) << (file ? "file" : "string");
    EXPECT_LT(run.peak_growth, size_t(32) << 20) << (file ? "file" : "string");
    EXPECT_LT(run.seconds, 2.0 * ovtest::kSlowdown) << (file ? "file" : "string");
  }
}

// What the parser keeps of open elements (here their long names) is held to the budget of the bytes fed.
TEST_F(XmlWrapper, TheParsersMemoryStaysWithinTheBudget) {
  std::string document;
  for (int i = 0; i < 100; i++) document += "<" + std::string(20000, char('a' + i % 26)) + std::to_string(i) + ">";
  struct memory_case {
    const char* per_byte;
    std::string said;
  } cases[] = {
      {"1", "Parse error at line 1:\ndocument needs more than its budget of 1 MiB (settings Security/MemoryBudgetMB, "
            "Security/MemoryPerInputByte)\n"},
      {"16", ""},
  };
  for (const memory_case& c : cases) {
    ovtest::ScopedHome home;
    home.Write_setting(kMemoryFloorSetting, "1");
    home.Write_setting(kMemoryPerInputByteSetting, c.per_byte);
    XML_Expat::Instance().Reset();
    On_start("a0", kFirst);
    EXPECT_EQ(Parse(document), c.said) << c.per_byte;
  }
}

// A stop check given to a parse call ends it quietly at the next handler call, or before the next block of a
// file, and the parser takes no more of the document: a long parse, of a string or of a file of many blocks,
// ends where the stop came.
TEST_F(XmlWrapper, AStopCheckEndsTheParse) {
  On_end("a");
  EXPECT_EQ(
      ovtest::Run_to_exit([] { XML_Expat::Instance().parseString("<r><a/><a/><a/>", Stop_after_a_record); }).output,
      "");
  EXPECT_EQ(Log().size(), 1u) << "the parse ends at the handler call after the first record";
  EXPECT_EQ(Parse("<a/></r>"), "") << "no more of the document";
  EXPECT_EQ(Log().size(), 1u);

  ovtest::TempDir dir;
  const std::string path = dir.path() + "/flat.xml";
  const std::string text = Flat(size_t(16) << 20);  // a second of parsing, in blocks of up to 8 MB as a file
  std::ofstream(path) << text;
  constexpr long kStopAt = 1500000;                 // elements, 6 MB into the document
  for (bool file : {false, true}) {
    XML_Expat::Instance().Reset();
    s_ended = 0;
    XML_Expat::Instance().addElementCharCallback("a", {Count_end, nullptr});
    std::string said = ovtest::Run_to_exit([&] {
      if (file) {
        XML_Expat::Instance().parseFile(path.c_str(), Stop_after_many);
      } else {
        XML_Expat::Instance().parseString(text, Stop_after_many);
      }
    }).output;
    EXPECT_EQ(said, "") << file;
    EXPECT_EQ(s_ended, kStopAt) << file;
  }
  XML_Expat::Instance().Reset();
  XML_Expat::Instance().addElementCharCallback("a", {Count_end, nullptr});
  s_ended = kStopAt;  // stopped before the file is read
  XML_Expat::Instance().parseFile(path.c_str(), Stop_after_many);
  EXPECT_EQ(s_ended, kStopAt);
}

TEST_F(XmlWrapper, HostileEntitiesExpandToNothingHarmful) {
  ovtest::TempDir dir;
  std::string secret = dir.path() + "/secret.txt";
  std::ofstream(secret) << "SECRET";
  std::string laughs = "<!DOCTYPE r [\n<!ENTITY l0 \"laughing\">\n";
  for (int k = 1; k <= 12; k++) {
    std::string previous = "&l" + std::to_string(k - 1) + ";";
    laughs += "<!ENTITY l" + std::to_string(k) + " \"";
    for (int i = 0; i < 10; i++) laughs += previous;
    laughs += "\">\n";
  }
  struct hostile_case {
    const char* what;
    std::string document;
    bool refused;  // the parse prints an error
  };
  const hostile_case cases[] = {
      {"billion laughs", laughs + "]><r><a>&l12;</a></r>", true},
      {"billion laughs in an attribute", laughs + "]><r><a k='&l12;'/></r>", true},
      {"external entity", "<!DOCTYPE r [<!ENTITY s SYSTEM \"file://" + secret + "\">]><r><a>&s;</a></r>", false},
      {"external entity by path", "<!DOCTYPE r [<!ENTITY s SYSTEM \"" + secret + "\">]><r><a>&s;</a></r>", false},
      {"external subset", "<!DOCTYPE r SYSTEM \"" + secret + "\"><r><a>&s;</a></r>", false},
      {"external parameter entity", "<!DOCTYPE r [<!ENTITY % p SYSTEM \"" + secret + "\"> %p;]><r><a>&s;</a></r>",
       false},
  };
  for (const hostile_case& c : cases) {
    XML_Expat::Instance().Reset();
    Log().clear();
    On_start("a", kFirst);
    On_end("a");
    EXPECT_EQ(Parse(c.document).rfind("Parse error at line ", 0) == 0, c.refused) << c.what;
    for (const std::string& line : Log()) {
      EXPECT_LT(line.size(), 1000u) << c.what;
      EXPECT_EQ(line.find("SECRET"), std::string::npos) << c.what;
    }
  }
}

}  // namespace
