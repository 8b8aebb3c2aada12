// Programs of a chain of classes in the reader's text form, each class the parent of the next, with two
// globals holding new instances of the last class and statements over them.
#pragma once

#include <string>

namespace chaintest {

// Statements over the two globals, with their counts of statements, instructions and expressions.
struct Chain_stmts {
  std::string text;
  int stmts = 0;
  int instructs = 0;
  int exprs = 0;

  // global.field := value
  Chain_stmts& Set_field(int global, int field, int value) {
    text += "\nina sdr gid " + std::to_string(global) + " fid " + std::to_string(field) + " ili " +
            std::to_string(value);
    stmts += 1;
    exprs += 4;
    return *this;
  }

  // A struct copy of global from into global to, as an instance of class type (1-based).
  Chain_stmts& Copy(int to, int from, int type) {
    text += "\nras gid " + std::to_string(to) + " gid " + std::to_string(from) + " trf " + std::to_string(type);
    stmts += 1;
    exprs += 2;
    return *this;
  }

  // Writes global.field and a new line.
  Chain_stmts& Write_field(int global, int field) {
    text += "\nbis inw sdr gid " + std::to_string(global) + " fid " + std::to_string(field) + "\nbis nlw nil";
    stmts += 2;
    instructs += 2;
    exprs += 3;
    return *this;
  }
};

struct Chain_program {
  std::string counts;
  std::string body;
};

// The field index of class level (1-based, root first) when it has a field of its own: the fields of the
// chain follow one another from index 2, in the order of the classes.
inline int Field_index(const std::string& shape, int level) {
  int index = 1;
  for (int i = 1; i <= level; ++i) index += shape[i - 1] != '-' ? 1 : 0;
  return index;
}

// shape tells, root first, whether each class has one integer field of its own, initialised to its level:
// 'F' in its fields, 'M' in its more_fields, '-' none. A class with a field takes six expressions (its base
// first), one without takes its base only.
inline Chain_program Class_chain(const std::string& shape, const Chain_stmts& stmts) {
  const int classes = static_cast<int>(shape.size());
  std::string body = "\nnil";
  int decls = 2;
  int stmt_count = 2 + stmts.stmts;
  int class_exprs = 0;
  for (int i = 1; i <= classes; ++i) {
    const std::string parent = i == 1 ? "nil" : "trf " + std::to_string(i - 1);
    const int size = Field_index(shape, i);
    const std::string base = std::to_string(class_exprs + 1);
    std::string fields = " nil nil";
    if (shape[i - 1] != '-') {
      const std::string field = "fdr erf " + base + " fid " + std::to_string(size);
      const std::string list = " ind 0 0 " + field + " ina " + field + " ili " + std::to_string(i) + " nil";
      fields = shape[i - 1] == 'F' ? list + " nil" : " nil" + list;
      decls += 1;
      stmt_count += 1;
      class_exprs += 5;
    }
    body += "\ntyd cls 0 " + std::to_string(size) + " 0 " + parent + " nil nil sbs trf " + std::to_string(i) +
            fields + " nil nil nil nil";
    decls += 1;
    class_exprs += 1;
  }
  const std::string last = std::to_string(classes);
  body += "\nstd 0 0 gid 1 nil nil\nstd 0 0 gid 2 nil nil\nnil";
  body += "\nnss gid 1 snw trf " + last + " nil\nnss gid 2 snw trf " + last + " nil" + stmts.text + "\nnil";
  const std::string counts = std::to_string(decls) + " 0 " + std::to_string(classes) + " " +
                             std::to_string(stmt_count) + " " + std::to_string(stmts.instructs) + " " +
                             std::to_string(class_exprs + 6 + stmts.exprs) + " 0 0 0 0 0 2";
  return {counts, body};
}

}  // namespace chaintest
