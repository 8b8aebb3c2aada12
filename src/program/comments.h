// Comment records that a tree builder keeps with nodes: comments, comment lists and leading/trailing pairs.
#pragma once

#include <cstdint>

// The kind of a comment, chosen by the tree builder.
enum comment_kind_type : int32_t {};

// One comment.
struct comment_type {
  comment_type* next;      // the next comment of its list
  comment_kind_type kind;  // the kind
  int32_t spare[2];        // cleared at creation; not used by the player
};

// A list of comments.
struct comment_list_type {
  comment_type* first;  // the first comment
  comment_type* last;   // the last comment
  int32_t spare;        // cleared at creation; not used by the player
};

// The comments of a node: six words, of which the first holds the leading and the fourth the trailing ones.
struct comments_type {
  comment_list_type* prev_comments;  // the leading comments
  int32_t spare1[2];                 // cleared at creation; not used by the player
  comment_list_type* post_comments;  // the trailing comments
  int32_t spare2[2];                 // cleared at creation; not used by the player
};

// Clears the comment counters.
void Init_commenting();

// A new comment of a kind; Init_comment clears an existing one; Free_comment frees one and clears the pointer.
comment_type* New_comment(comment_kind_type kind);
void Init_comment(comment_type* comment, comment_kind_type kind);
void Free_comment(comment_type** comment);

// An empty comment list; Init_comment_list empties one; Free_comment_list frees it with its comments.
comment_list_type* New_comment_list();
void Init_comment_list(comment_list_type* list);
void Free_comment_list(comment_list_type** list);

// An empty comments record; Init_comments clears one; Free_comments frees it with both lists.
comments_type* New_comments();
void Init_comments(comments_type* comments);
void Free_comments(comments_type** comments);

// The leading or trailing comments; null for null comments.
comment_list_type* Get_prev_comments(const comments_type* comments);
comment_list_type* Get_post_comments(const comments_type* comments);

// Adds a comment after the last or before the first; a null comment is ignored.
void Append_comment(comment_list_type* list, comment_type* comment);
void Prepend_comment(comment_list_type* list, comment_type* comment);

// Moves every comment of other to the end or the front of list, leaving other empty.
void Append_comment_list(comment_list_type* list, comment_list_type* other);
void Prepend_comment_list(comment_list_type* list, comment_list_type* other);

// The number of comments, comment lists and comments records alive.
int32_t Comment_count();
int32_t Comment_list_count();
int32_t Comments_count();
