// How far entities may stretch an element's text: a document whose entities multiply it is refused before
// the text (and the handler's array of it) grows far beyond the document, while texts of ordinary size,
// with or without entities, arrive whole.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "natives/xml_expat.h"
#include "ov_test.h"

namespace {

// The lengths of the texts the handler got.
std::vector<size_t>& Lengths() {
  static std::vector<size_t> lengths;
  return lengths;
}

void Record_length(const char*, const std::string& text, void*) { Lengths().push_back(text.size()); }

void Record_attribute_length(const char*, const char** attributes, void*) {
  size_t length = 0;
  for (const char** a = attributes; *a; a++) length += std::string(*a).size();
  Lengths().push_back(length);
}

std::string References(size_t count) {
  std::string text;
  text.reserve(count * 3);
  for (size_t i = 0; i < count; i++) text += "&e;";
  return text;
}

// A document whose element a holds `references` references to an entity of `width` characters.
std::string Repeated_entity(size_t width, size_t references) {
  return "<!DOCTYPE r [<!ENTITY e \"" + std::string(width, 'x') + "\">]><r><a>" + References(references) + "</a></r>";
}

// The same with the references in an attribute of a.
std::string Repeated_entity_attribute(size_t width, size_t references) {
  return "<!DOCTYPE r [<!ENTITY e \"" + std::string(width, 'x') + "\">]><r><a x=\"" + References(references) +
         "\"/></r>";
}

class XmlExpansion : public testing::Test {
 protected:
  void SetUp() override { Start(); }
  void TearDown() override { XML_Expat::Instance().Reset(); }

  // A fresh parser with handlers that record the lengths of a's text and attributes.
  static void Start() {
    XML_Expat::Instance().Reset();
    Lengths().clear();
    XML_Expat::Instance().addElementCharCallback("a", {Record_length, nullptr});
    XML_Expat::Instance().addElementAttributeCallback("a", {Record_attribute_length, nullptr});
  }

  static std::string Parse(const std::string& text) {
    return ovtest::Run_to_exit([&] { XML_Expat::Instance().parseString(text); }).output;
  }
};

TEST_F(XmlExpansion, EntitiesThatMultiplyTheTextAreRefused) {
  // 200 KB whose entities expand 97-fold, just under expat's own factor of 100: 19 MB of text, and an
  // applet's array of it takes 16 bytes a character. At 10 MB the same document makes 1 GB of text.
  struct refused_case {
    const char* what;
    std::string document;
    const char* error;
    std::vector<size_t> handled;  // the lengths handlers got before the refusal
  };
  const refused_case cases[] = {
      {"element text", Repeated_entity(291, 66000), "Parse error at line 1:\nelement text too long\n", {0}},
      {"attribute", Repeated_entity_attribute(291, 66000), "Parse error at line 1:\nattribute text too long\n", {}},
  };
  for (const refused_case& c : cases) {
    Start();
    ASSERT_LT(c.document.size(), 200000u) << c.what;
    EXPECT_EQ(Parse(c.document), c.error) << c.what;
    EXPECT_EQ(Lengths(), c.handled) << c.what << ": only a's start (without attributes) is handled";
    EXPECT_EQ(Parse("<a>x</a>").rfind("Parse error at line ", 0), 0u) << c.what << ": the document has ended";
    EXPECT_EQ(Lengths(), c.handled) << c.what;
  }
}

TEST_F(XmlExpansion, TextsOfOrdinarySizeArriveWhole) {
  struct whole_case {
    const char* what;
    std::string document;
    size_t text;  // the length the handler gets
  };
  const whole_case cases[] = {
      // A tiny document may expand as far as expat allows it.
      {"small document, 4 MB of entities", Repeated_entity(1000, 4000), 4000000},
      // Beyond that, entities may make the text a few times the document.
      {"3.6 MB tripled by entities", Repeated_entity(9, 1200000), 10800000},
      {"10 MB of plain text", "<r><a>" + std::string(10000000, 'p') + "</a></r>", 10000000},
  };
  for (const whole_case& c : cases) {
    Start();
    EXPECT_EQ(Parse(c.document), "") << c.what;
    EXPECT_EQ(Lengths(), (std::vector<size_t>{0, c.text})) << c.what << ": no attributes, then the text";
  }
  Start();
  EXPECT_EQ(Parse(Repeated_entity_attribute(9, 1200000)), "") << "an attribute tripled by entities";
  EXPECT_EQ(Lengths(), (std::vector<size_t>{1 + 10800000, 0})) << "the name and value, then no text";
}

}  // namespace
