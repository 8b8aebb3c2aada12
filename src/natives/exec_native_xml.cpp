// The XML natives and their trampolines, which run the registered applet procedures in the interpreter.
//
// A handler runs in a frame whose static link is the frame passed at registration. That frame must still
// be running when the handler is called: it must be on the current chain of frames with the links (and so
// the frame number) it had when the handler was registered; otherwise the run stops instead of resolving
// names in another frame.
//
// The interpreter's own check for a stop of the host does not run inside a native, so a parse asks for it
// between its blocks and at each handler call, and a parse that a stop ended ends the engine thread.
#include "natives/exec_native_xml.h"

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "host/host_stop.h"
#include "host/host_window.h"
#include "host/resource_loader.h"
#include "interpreter/arrays.h"
#include "interpreter/data_stack.h"
#include "interpreter/handles.h"
#include "interpreter/interpret.h"
#include "interpreter/native_params.h"
#include "interpreter/new_arrays.h"
#include "interpreter/operand_stack.h"
#include "interpreter/runtime_error.h"
#include "interpreter/statements.h"
#include "interpreter/typed_access.h"
#include "natives/xml_expat.h"
#include "program/codes.h"

namespace {

// The entry of a row array's first element.
constexpr long kFirstRowEntry = 4;

// A registered applet procedure and the frame its outer names are found in.
struct xml_handler_type {
  code_type* code;        // the procedure
  long frame;             // the base of its frame; 0 when it named no frame in use
  data_type links[2];     // that frame's static and dynamic links at registration
};

// The handlers registered in this run; they live until the next run starts.
std::vector<std::unique_ptr<xml_handler_type>>& Registered_handlers() {
  static std::vector<std::unique_ptr<xml_handler_type>> handlers;
  return handlers;
}

bool Same_record(const data_type& a, const data_type& b) { return a.kind == b.kind && a.value.bits == b.value.bits; }

bool Frame_in_use(long frame) { return frame >= 1 && frame + 1 < top_stack_index; }

// Whether the handler's frame is still the running frame it was.
bool Frame_alive(const xml_handler_type& handler) {
  long frame = handler.frame;
  if (!Frame_in_use(frame) || !Same_record(stack[frame], handler.links[0]) ||
      !Same_record(stack[frame + 1], handler.links[1])) {
    return false;
  }
  for (long f = base_stack_index;;) {
    if (f == frame) return true;
    long next = stack[f + 1].value.word;
    if (next == f || next < 1 || next >= f) return false;
    f = next;
  }
}

// A new char array [1..n] holding text, or nil for the empty text; the caller owns its reference.
int32_t Char_array(const char* text, size_t length) {
  if (length == 0) return 0;
  Eval_new_char_row_array(1, int32_t(length));
  int32_t array = Pop_handle_operand();
  Set_string(array, text);
  return array;
}

// expat's attribute list as an array [1..n] of char arrays, an empty text as one blank; nil when empty.
int32_t Attribute_array(const char** attributes) {
  int32_t count = 0;
  while (attributes && attributes[count]) count++;
  if (count == 0) return 0;
  int32_t list = New_row_array(1, count, 1);
  for (int32_t i = 0; i < count; i++) {
    const char* text = *attributes[i] ? attributes[i] : " ";
    Set_handle_handle(list, kFirstRowEntry + i, Char_array(text, std::char_traits<char>::length(text)));
  }
  return list;
}

// Runs the handler's body with the two arrays as its parameters, which its frame then owns.
void Run_handler(const xml_handler_type& handler, int32_t first, int32_t second) {
  if (!Frame_alive(handler)) {
    for (int32_t* made : {&first, &second}) {
      if (*made != 0) Free_handle(made);
    }
    Runtime_error("An XML handler was called after the frame it was registered with had ended.");
  }
  code_type* code = handler.code;
  stmt_type* position = current_stmt_ptr;
  Push_stack_frame(int32_t(handler.frame));  // the code's own link may name another registration's frame
  Push_stack(std::max<int32_t>(code->frame_size, 2));
  Set_local_handle(1, first);
  Set_local_handle(2, second);
  running_code_type caller = Run_code_here(code);
  if (code->local_decls) Interpret_decls(code->local_decls);
  if (code->body_stmts) Interpret_stmts(code->body_stmts);
  Resume_code(caller);
  returning_from = false;
  if (code->implicit_free_stmts) Interpret_stmts(code->implicit_free_stmts);
  Pop_stack_frame();
  current_stmt_ptr = position;
}

void element_hander(const char* name, const char** attributes, void* user_data) {
  if (!user_data) return;
  int32_t name_array = Char_array(name, std::char_traits<char>::length(name));
  Run_handler(*static_cast<xml_handler_type*>(user_data), name_array, Attribute_array(attributes));
}

void value_hander(const char* name, const std::string& text, void* user_data) {
  if (!user_data) return;
  int32_t name_array = Char_array(name, std::char_traits<char>::length(name));
  Run_handler(*static_cast<xml_handler_type*>(user_data), name_array, Char_array(text.c_str(), text.size()));
}

// Reads a registration's parameters: the element name, then a new handler record with its frame.
xml_handler_type* Read_registration(std::string* name) {
  long counter = 1;
  Get_string_param(name, &counter);
  auto handler = std::make_unique<xml_handler_type>();
  handler->code = Get_code_param(&counter);
  handler->frame = Get_stack_index_param(&counter);
  if (!handler->code) Runtime_error("Cannot register a nil XML handler.");
  handler->code->static_link = int32_t(handler->frame);
  if (Frame_in_use(handler->frame)) {
    handler->links[0] = stack[handler->frame];
    handler->links[1] = stack[handler->frame + 1];
  } else {
    handler->frame = 0;
  }
  Registered_handlers().push_back(std::move(handler));
  return Registered_handlers().back().get();
}

bool Host_stopped() { return mainWindow.load() == nullptr; }

// Stops a parse native called from inside a handler: expat cannot parse inside its own parse.
void Refuse_nested_parse() {
  if (XML_Expat::Instance().Parsing()) Runtime_error("An XML handler cannot parse XML.");
}

}  // namespace

void Exec_xml_add_handler_attribute() {
  std::string name;
  xml_handler_type* handler = Read_registration(&name);
  XML_Expat::Instance().addElementAttributeCallback(name, {element_hander, handler});
}

void Exec_xml_add_handler_value() {
  std::string name;
  xml_handler_type* handler = Read_registration(&name);
  XML_Expat::Instance().addElementCharCallback(name, {value_hander, handler});
}

void Exec_xml_parse_string() {
  Refuse_nested_parse();
  long counter = 1;
  std::string text;
  Get_string_param(&text, &counter);
  XML_Expat::Instance().parseString(text, Host_stopped);
  Is_window_valid();  // a stop of the host that ended the parse ends the engine thread here
}

void Exec_xml_parse_file() {
  Refuse_nested_parse();
  long counter = 1;
  std::string url;
  Get_string_param(&url, &counter);
  std::string path;
  if (DownloadRpc(url.c_str(), &path)) XML_Expat::Instance().parseFile(path.c_str(), Host_stopped);
  Is_window_valid();  // a stop of the host that ended the download or the parse ends the engine thread here
}

void Exec_xml_reset_handlers() { XML_Expat::Instance().resetCallbacks(); }

void Init_exec_native_xml() {
  XML_Expat::Instance().Reset();
  Registered_handlers().clear();
}
