// The XML natives: applet procedures registered per element name and called while a document streams
// through the XML wrapper, on the engine thread inside the parse native.
#pragma once

// Registers a handler (element name, code, frame) for the element's start, or its end.
void Exec_xml_add_handler_attribute();
void Exec_xml_add_handler_value();

// Parses a text as more of the document, or a resource downloaded through the download manager.
void Exec_xml_parse_string();
void Exec_xml_parse_file();

// Forgets every handler.
void Exec_xml_reset_handlers();

// Frees the handlers of the previous run and gives the wrapper a fresh parser: each run starts as the first.
void Init_exec_native_xml();
