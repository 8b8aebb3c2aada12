// The XML wrapper with recording handlers: which handler runs, which text an element gets, how string and
// file parses continue one document, and how a failing handler stops the parse.
#include <gtest/gtest.h>

#include <fstream>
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

}  // namespace
