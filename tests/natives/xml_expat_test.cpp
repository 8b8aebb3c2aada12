// The XML wrapper with recording handlers: which handler runs, which text an element gets, how string and
// file parses continue one document, how a failing handler stops the parse, and what hostile documents get.
#include <gtest/gtest.h>
#include <pthread.h>

#include <cstdio>
#include <fstream>
#include <functional>
#include <stdexcept>
#include <string>
#include <vector>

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
