// Forward declarations of the program model's records and kind enumerations, which refer to one another.
#pragma once

#include <cstdint>

enum syntax_tree_kind_type : int32_t;
enum decl_kind_type : int32_t;
enum code_kind_type : int32_t;
enum type_decl_kind_type : int32_t;
enum class_kind_type : int32_t;
enum stmt_kind_type : int32_t;
enum expr_kind_type : int32_t;
enum instruct_kind_type : int32_t;
enum addr_kind_type : int32_t;
enum decl_attributes_kind_type : int32_t;
enum expr_attributes_kind_type : int32_t;
enum type_kind_type : int32_t;

struct syntax_tree_type;
struct decl_type;
struct data_decl_type;
struct decl_info_type;
struct symbol_table_type;
struct type_type;
struct dispatch_table_type;
struct type_reference_type;
struct code_type;
struct stmt_type;
struct stmt_info_type;
struct switch_array_type;
struct switch_case_type;
struct case_constant_type;
struct stmt_data_type;
struct expr_type;
struct expr_info_type;
struct instruct_type;
struct array_bounds_type;
struct array_bounds_list_type;
struct array_index_type;
struct array_index_list_type;
struct array_subrange_type;
struct addr_type;
struct decl_attributes_type;
struct expr_attributes_type;
struct stmt_attributes_type;
struct type_attributes_type;
struct code_attributes_type;
struct signature_type;

// The run-time record that the interpreter attaches to shape and picture codes.
struct code_data_type;

// From the foundation's hash tables.
struct hashtable_type;
struct hashtable_entry_type;
