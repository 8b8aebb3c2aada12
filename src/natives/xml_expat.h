// The XML wrapper: one expat parser and, per element name, the handlers called when such an element starts
// (with its attributes) and ends (with its text).
//
// All parse calls feed one continuous document: a file parse ends it, a string parse never does, so a
// second string continues the first and every parse after a file fails. Handlers may not parse again.
// Reset gives a fresh parser and empty tables; the natives call it at the start of each run.
//
// A document is held to the budget of the bytes fed so far (its settings read when the parser is made): the
// parser's own memory (its open elements, its declarations and its buffer) may not pass it, elements may nest
// only so deep, and one element's text only so long; past a limit the parse fails with a message that says
// which. A parse call's stop check, asked between file blocks and at each call of a handler, ends the parse at
// once and quietly; the parser then takes no more of the document.
#pragma once

#include <cstdint>
#include <exception>
#include <map>
#include <string>

#include <expat.h>

#include "foundation/budgets.h"

// The setting that limits how deep elements may nest.
constexpr const char* kXmlDepthSetting = "Security/XmlDepthLimit";
constexpr uint64_t kDefaultXmlDepth = 10000;

// Answers true once the parse should end (the host has stopped the engine).
using xml_stop_check = bool (*)();

// A registered handler: its callback and the user data passed back to it.
template <class Data>
struct handler_object {
  void (*callback)(const char* name, Data data, void* user_data);  // called with the element's name
  void* user_data;                                                  // handed back unchanged
};

// Attribute handlers get expat's null-terminated list of names and values; text handlers the text.
using attribute_handler_object = handler_object<const char**>;
using text_handler_object = handler_object<const std::string&>;

class XML_Expat {
 public:
  // The wrapper, made at the first call.
  static XML_Expat& Instance();
  ~XML_Expat();
  XML_Expat(const XML_Expat&) = delete;
  XML_Expat& operator=(const XML_Expat&) = delete;

  // Register a handler for an element name; a name already registered keeps its first handler.
  void addElementAttributeCallback(const std::string& name, attribute_handler_object handler);
  void addElementCharCallback(const std::string& name, text_handler_object handler);

  // Forgets every handler; the parser and the gathered text stay.
  void resetCallbacks();

  // Feeds the text to the parser as more of the document; prints the parse error when it fails. The stop
  // check, when given, is asked at each handler call.
  void parseString(const std::string& text, xml_stop_check stop = nullptr);

  // Feeds the file in blocks, the first of 8196 bytes and each later one as large as all before it (up to
  // 64 MB), the last one final; nothing when it cannot be opened. The stop check, when given, is asked before
  // each block and at each handler call.
  void parseFile(const char* path, xml_stop_check stop = nullptr);

  // Whether a parse is running (a handler is being called).
  bool Parsing() const { return parsing_; }

  // A fresh parser, no handlers and no gathered text.
  void Reset();

 private:
  XML_Expat();
  void Create_parser();
  void Free_parser();
  // One XML_Parse call; false after printing the error, or when a handler failed (its error is rethrown).
  bool Parse_block(const char* bytes, size_t count, bool final);
  // Stops the parser for one of the wrapper's own limits; the parse fails with why as its error.
  void Refuse(std::string why);
  // Whether the parse is to end: a limit was passed, or the stop check answers true (the parser is then
  // stopped, and the parse ends quietly).
  bool Ending();
  // Runs a handler; an error that it raises stops the parser and is rethrown after XML_Parse returns.
  template <class Call>
  void Guarded(const Call& call);

  static void XMLCALL element_start_handler(void* user_data, const XML_Char* name, const XML_Char** attributes);
  static void XMLCALL element_end_handler(void* user_data, const XML_Char* name);
  static void XMLCALL char_handler(void* user_data, const XML_Char* characters, int length);
  static void XMLCALL entity_declaration_handler(void* user_data, const XML_Char* name, int parameter_entity,
                                                 const XML_Char* value, int value_length, const XML_Char* base,
                                                 const XML_Char* system_id, const XML_Char* public_id,
                                                 const XML_Char* notation_name);

  XML_Parser parser_ = nullptr;                                         // the one parser
  std::map<std::string, attribute_handler_object> m_callback_list_attribute;  // start handlers by name
  std::map<std::string, text_handler_object> m_callback_list_char;            // end handlers by name
  std::string m_element_content;                 // the text since the last element start or end
  bool parsing_ = false;                         // inside XML_Parse
  std::exception_ptr handler_failure_;           // what a handler raised, rethrown after the parse
  long entity_declarations_ = 0;                 // entities the document has declared so far
  size_t fed_bytes_ = 0;                         // bytes of the document given to the parser so far
  std::string refusal_;                          // why the wrapper stopped the parser, printed as its error
  uint64_t depth_ = 0;                           // the elements open
  uint64_t depth_limit_ = kDefaultXmlDepth;      // how many may be open, read with each new parser
  memory_budget_type budget_{};                  // the budget of an input, read with each new parser
  xml_stop_check stop_check_ = nullptr;          // the running parse call's stop check, or null
  bool stopped_ = false;                         // the stop check has ended the parse
};
