// The XML wrapper over expat: the handler tables, the gathered text and the parse calls.
#include "natives/xml_expat.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <unordered_map>
#include <utility>
#include <vector>

#include "foundation/budgets.h"
#include "foundation/console.h"
#include "foundation/file.h"

namespace {

constexpr size_t kFileBlockSize = 8196;
// Later blocks grow to the size of all before them, up to this: expat scans a token that spans blocks again
// for each block, so a file-long token in blocks of one size would take quadratic time.
constexpr size_t kMaxFileBlockSize = size_t(64) << 20;

// The most entities a document may declare. expat expands an entity that names another by recursion, so a
// long chain of them would overflow the stack (about 350 bytes a level); real documents declare far fewer.
constexpr long kMaxEntityDeclarations = 100000;

// An element's text, and its attributes' names and values together, may hold this many bytes, or kTextPerByte
// times the bytes fed so far if that is more. Without entities a text is at most twice the bytes it came from
// (one-byte encodings widen in UTF-8); entities may multiply them a hundredfold before expat stops them, and a
// handler's array takes 16 bytes a character.
constexpr size_t kMinTextLimit = size_t(8) << 20;
constexpr size_t kTextPerByte = 4;

size_t Text_limit(size_t fed_bytes) { return std::max(kMinTextLimit, kTextPerByte * fed_bytes); }

// The bytes of expat's list of attribute names and values.
size_t Attribute_bytes(const XML_Char** attributes) {
  size_t bytes = 0;
  for (const XML_Char** a = attributes; a && *a; a++) bytes += std::char_traits<XML_Char>::length(*a);
  return bytes;
}

// The memory of the one parser: its blocks with their sizes, and the most they may hold together. expat
// refuses to free a parser whose handler never returned (an engine thread ended inside it), so whatever its
// free leaves is released after it.
struct parser_memory_type {
  std::unordered_map<void*, size_t> blocks;  // every tracked block and its size
  size_t bytes = 0;                          // the sizes of the tracked blocks
  size_t limit = SIZE_MAX;                   // an allocation that would pass it fails
  bool refused = false;                      // one did
};

parser_memory_type& Parser_memory() {
  static parser_memory_type memory;
  return memory;
}

// Whether size more bytes fit the limit; marks the refusal when they do not.
bool Fits(size_t size) {
  parser_memory_type& memory = Parser_memory();
  if (size <= memory.limit && memory.bytes <= memory.limit - size) return true;
  memory.refused = true;
  return false;
}

// A block the list has no room for stays untracked: expat alone frees it, and it is not counted.
void Track_block(void* block, size_t size) {
  try {
    Parser_memory().blocks.emplace(block, size);
    Parser_memory().bytes += size;
  } catch (const std::bad_alloc&) {
  }
}

// Forgets a tracked block.
void Untrack_block(std::unordered_map<void*, size_t>::iterator found) {
  parser_memory_type& memory = Parser_memory();
  if (found == memory.blocks.end()) return;
  memory.bytes -= found->second;
  memory.blocks.erase(found);
}

void* Block_malloc(size_t size) {
  if (!Fits(size)) return nullptr;
  void* block = std::malloc(size);
  if (block) Track_block(block, size);
  return block;
}

void Block_free(void* block) {
  if (!block) return;
  Untrack_block(Parser_memory().blocks.find(block));
  std::free(block);
}

// Once realloc has moved the block the old one is gone, so the new one is answered however tracking goes.
void* Block_realloc(void* old, size_t size) {
  auto& blocks = Parser_memory().blocks;
  auto found = old ? blocks.find(old) : blocks.end();
  const size_t old_size = found == blocks.end() ? 0 : found->second;
  if (size > old_size && !Fits(size - old_size)) return nullptr;
  void* block = std::realloc(old, size);
  if (!block) return nullptr;
  Untrack_block(found);
  Track_block(block, size);
  return block;
}

const XML_Memory_Handling_Suite kParserMemory = {Block_malloc, Block_realloc, Block_free};

// Gives a parse call its stop check, however the call ends.
struct stop_check_scope_type {
  xml_stop_check* check;  // the wrapper's check
  stop_check_scope_type(xml_stop_check* c, xml_stop_check given) : check(c) { *check = given; }
  ~stop_check_scope_type() { *check = nullptr; }
};

// Clears the parsing flag however the parse ends.
struct parsing_scope_type {
  bool* flag;  // the wrapper's flag
  explicit parsing_scope_type(bool* f) : flag(f) { *flag = true; }
  ~parsing_scope_type() { *flag = false; }
};

}  // namespace

XML_Expat& XML_Expat::Instance() {
  static XML_Expat instance;
  return instance;
}

XML_Expat::XML_Expat() { Create_parser(); }

XML_Expat::~XML_Expat() { Free_parser(); }

void XML_Expat::Free_parser() {
  if (!parser_) return;
  XML_ParserFree(parser_);
  parser_ = nullptr;
  parser_memory_type& memory = Parser_memory();
  for (const auto& [block, size] : memory.blocks) std::free(block);
  memory.blocks.clear();
  memory.bytes = 0;
}

void XML_Expat::Create_parser() {
  Free_parser();
  budget_ = Read_memory_budget();
  depth_limit_ = Whole_number_setting(kXmlDepthSetting, kDefaultXmlDepth, 1, UINT32_MAX);
  Parser_memory().limit = size_t(std::min<uint64_t>(budget_.For(0), SIZE_MAX));
  parser_ = XML_ParserCreate_MM(nullptr, &kParserMemory, nullptr);
  if (!parser_) return;
  XML_SetUserData(parser_, this);
  XML_SetElementHandler(parser_, element_start_handler, element_end_handler);
  XML_SetCharacterDataHandler(parser_, char_handler);
  XML_SetEntityDeclHandler(parser_, entity_declaration_handler);
  entity_declarations_ = 0;
  fed_bytes_ = 0;
  refusal_.clear();
  depth_ = 0;
  stopped_ = false;
#ifdef OV_HAVE_XML_REPARSE_DEFERRAL
  // Handlers run during each non-final string parse, not only once more input arrives. Distributions backport
  // the deferral to older version numbers, so the build looks for the call itself.
  XML_SetReparseDeferralEnabled(parser_, XML_FALSE);
#endif
}

void XML_Expat::Reset() {
  resetCallbacks();
  m_element_content.clear();
  handler_failure_ = nullptr;
  Create_parser();
}

void XML_Expat::addElementAttributeCallback(const std::string& name, attribute_handler_object handler) {
  m_callback_list_attribute.emplace(name, handler);
}

void XML_Expat::addElementCharCallback(const std::string& name, text_handler_object handler) {
  m_callback_list_char.emplace(name, handler);
}

void XML_Expat::resetCallbacks() {
  m_callback_list_attribute.clear();
  m_callback_list_char.clear();
}

bool XML_Expat::Parse_block(const char* bytes, size_t count, bool final) {
  XML_Status status;
  fed_bytes_ += count;
  parser_memory_type& memory = Parser_memory();
  memory.limit = size_t(std::min<uint64_t>(budget_.For(fed_bytes_), SIZE_MAX));
  memory.refused = false;
  {
    parsing_scope_type scope(&parsing_);
    status = XML_Parse(parser_, bytes, int(count), final);
  }
  std::string refusal = std::exchange(refusal_, std::string());
  if (handler_failure_) std::rethrow_exception(std::exchange(handler_failure_, nullptr));
  if (stopped_) return false;
  if (status != XML_STATUS_ERROR) return true;
  if (refusal.empty() && memory.refused) {
    refusal = "document needs more than its budget of " + std::to_string(memory.limit >> 20) + " MiB (settings " +
              kMemoryFloorSetting + ", " + kMemoryPerInputByteSetting + ")";
  }
  const char* error = refusal.empty() ? XML_ErrorString(XML_GetErrorCode(parser_)) : refusal.c_str();
  OVPrintf("Parse error at line %u:\n%s\n", unsigned(XML_GetCurrentLineNumber(parser_)), error);
  return false;
}

void XML_Expat::parseString(const std::string& text, xml_stop_check stop) {
  stop_check_scope_type scope(&stop_check_, stop);
  if (!parser_ || Ending()) return;
  // An applet's text is a char array, so its length fits expat's int.
  Parse_block(text.data(), text.size(), false);
}

void XML_Expat::parseFile(const char* path, xml_stop_check stop) {
  stop_check_scope_type scope(&stop_check_, stop);
  if (!parser_) return;
  std::unique_ptr<FILE, int (*)(FILE*)> file(Open_regular_stream(path, "XML file"), std::fclose);
  if (!file) return;
  std::vector<char> block;
  size_t fed = 0;
  bool final = false;
  while (!final) {
    if (Ending()) return;
    block.resize(std::min(std::max(kFileBlockSize, fed), kMaxFileBlockSize));
    size_t count = std::fread(block.data(), 1, block.size(), file.get());
    fed += count;
    final = std::feof(file.get()) || std::ferror(file.get());
    if (!Parse_block(block.data(), count, final)) return;
  }
}

void XML_Expat::Refuse(std::string why) {
  refusal_ = std::move(why);
  XML_StopParser(parser_, XML_FALSE);
}

bool XML_Expat::Ending() {
  if (stopped_ || !refusal_.empty()) return true;
  if (!stop_check_ || !stop_check_()) return false;
  stopped_ = true;
  if (parsing_) XML_StopParser(parser_, XML_FALSE);
  return true;
}

template <class Call>
void XML_Expat::Guarded(const Call& call) {
  if (handler_failure_) return;
  try {
    call();
  } catch (...) {
    // Only the forced unwind of an ending engine thread cannot be kept: it cannot wait for the parse to
    // return. (Naming its type in a handler binds a reference to no object.)
    std::exception_ptr failure = std::current_exception();
    if (!failure) throw;
    handler_failure_ = failure;
    XML_StopParser(parser_, XML_FALSE);
  }
}

void XMLCALL XML_Expat::element_start_handler(void* user_data, const XML_Char* name, const XML_Char** attributes) {
  XML_Expat* self = static_cast<XML_Expat*>(user_data);
  if (self->Ending()) return;
  if (Attribute_bytes(attributes) > Text_limit(self->fed_bytes_)) {
    self->Refuse("attribute text too long");
    return;
  }
  if (++self->depth_ > self->depth_limit_) {
    self->Refuse("elements nested deeper than " + std::to_string(self->depth_limit_) + " (setting " +
                 kXmlDepthSetting + ")");
    return;
  }
  auto found = self->m_callback_list_attribute.find(name);
  if (found != self->m_callback_list_attribute.end()) {
    attribute_handler_object handler = found->second;
    self->Guarded([&] { handler.callback(name, attributes, handler.user_data); });
  }
  self->m_element_content.clear();
}

void XMLCALL XML_Expat::element_end_handler(void* user_data, const XML_Char* name) {
  XML_Expat* self = static_cast<XML_Expat*>(user_data);
  if (self->Ending()) return;  // expat ends an empty element refused at its start
  self->depth_--;
  auto found = self->m_callback_list_char.find(name);
  if (found != self->m_callback_list_char.end()) {
    text_handler_object handler = found->second;
    self->Guarded([&] { handler.callback(name, self->m_element_content, handler.user_data); });
  }
  self->m_element_content.clear();
}

void XMLCALL XML_Expat::char_handler(void* user_data, const XML_Char* characters, int length) {
  XML_Expat* self = static_cast<XML_Expat*>(user_data);
  if (length < 1 || self->Ending()) return;
  if (self->m_element_content.size() + size_t(length) > Text_limit(self->fed_bytes_)) {
    self->Refuse("element text too long");
    return;
  }
  self->m_element_content.append(characters, size_t(length));
}

void XMLCALL XML_Expat::entity_declaration_handler(void* user_data, const XML_Char*, int, const XML_Char*, int,
                                                   const XML_Char*, const XML_Char*, const XML_Char*,
                                                   const XML_Char*) {
  XML_Expat* self = static_cast<XML_Expat*>(user_data);
  if (self->Ending() || ++self->entity_declarations_ <= kMaxEntityDeclarations) return;
  self->Refuse("too many entity declarations");
}
