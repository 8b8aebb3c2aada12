// Comment records of a tree builder and the lists that hold them.
#include "program/comments.h"

#include "program/model_support.h"

namespace {

// Allocates and frees comment records one by one, with a counter for each of the three record
// types. Ownership runs downwards: a comments record owns its two lists, and a list owns its
// chained comments, so freeing the outer record frees what it holds. The append and prepend
// functions keep first and last either both null or both set.
int32_t s_CommentCount = 0;      // comments alive
int32_t s_CommentListCount = 0;  // comment lists alive
int32_t s_CommentsCount = 0;     // comments records alive

}  // namespace

void Init_commenting() { s_CommentCount = s_CommentListCount = s_CommentsCount = 0; }

comment_type* New_comment(comment_kind_type kind) {
  auto* comment = Allocate_record<comment_type>();
  ++s_CommentCount;
  Init_comment(comment, kind);
  return comment;
}

void Init_comment(comment_type* comment, comment_kind_type kind) {
  // This clears the next link as well, so a comment that is still in a list would cut off those
  // after it.
  Clear_record(comment);
  comment->kind = kind;
}

void Free_comment(comment_type** comment) { Free_counted(comment, &s_CommentCount); }

comment_list_type* New_comment_list() {
  ++s_CommentListCount;
  return Allocate_record<comment_list_type>();
}

// The comments are not freed, only forgotten; free or move them first.
void Init_comment_list(comment_list_type* list) { Clear_record(list); }

void Free_comment_list(comment_list_type** list) {
  // A null list is allowed, which lets Free_comments pass on a side that has no comments.
  if (!*list) return;
  Free_list(&(*list)->first, Free_comment);
  Free_counted(list, &s_CommentListCount);
}

comments_type* New_comments() {
  ++s_CommentsCount;
  return Allocate_record<comments_type>();
}

void Init_comments(comments_type* comments) { Clear_record(comments); }

void Free_comments(comments_type** comments) {
  if (!*comments) return;
  Free_comment_list(&(*comments)->prev_comments);
  Free_comment_list(&(*comments)->post_comments);
  Free_counted(comments, &s_CommentsCount);
}

comment_list_type* Get_prev_comments(const comments_type* comments) {
  return comments ? comments->prev_comments : nullptr;
}

comment_list_type* Get_post_comments(const comments_type* comments) {
  return comments ? comments->post_comments : nullptr;
}

void Append_comment(comment_list_type* list, comment_type* comment) {
  if (!comment) return;
  // The comment becomes the end of the list, so a link left from earlier use must not survive.
  comment->next = nullptr;
  if (list->last)
    list->last->next = comment;
  else
    list->first = comment;
  list->last = comment;
}

void Prepend_comment(comment_list_type* list, comment_type* comment) {
  if (!comment) return;
  comment->next = list->first;
  list->first = comment;
  // In an empty list the new comment is also the last one.
  if (!list->last) list->last = comment;
}

void Append_comment_list(comment_list_type* list, comment_list_type* other) {
  if (!other->first) return;
  if (list->last)
    list->last->next = other->first;
  else
    list->first = other->first;
  list->last = other->last;
  // The comments now belong to list; clearing other keeps a later Free_comment_list on it from
  // freeing them. The two lists must be different ones.
  other->first = other->last = nullptr;
}

void Prepend_comment_list(comment_list_type* list, comment_list_type* other) {
  if (!other->first) return;
  // The old first comment is linked behind other's last before first is overwritten: a, b put
  // before c gives a, b, c.
  other->last->next = list->first;
  if (!list->last) list->last = other->last;
  list->first = other->first;
  other->first = other->last = nullptr;
}

int32_t Comment_count() { return s_CommentCount; }
int32_t Comment_list_count() { return s_CommentListCount; }
int32_t Comments_count() { return s_CommentsCount; }
