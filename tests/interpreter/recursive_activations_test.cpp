// Statements whose tree nodes hold run-time state (the subranges of a for-each loop and of an array
// assignment, the element target of an array-expression assignment, the bounds of a new array) run again by a
// call inside them: each activation keeps its own array, bounds, index and element, with the plain tree walk
// and with the direct evaluators alike.
#include <string>

#include "loaded_program_support.h"

namespace {

using RecursiveActivations = runtimetest::LoadedProgramTest;
using runtimetest::program_case;

TEST_F(RecursiveActivations, EachActivationOfAStatementKeepsItsOwnState) {
  const program_case cases[] = {
      // W(a, d) writes each element of a and, at the first one while d > 0, calls W([7, 8], d - 1); then ";".
      // The main statements call W([1, 2, 3, 4, 5], 1).
      {"a for-each loop whose body recurses into it", "4 1 0 13 3 34 3 3 1 1 1 2",
       "\nnil"
       "\ncdd 0 0 gid 1 nil pro 0 0 0 4 2 0 nil"
       "\n  nil ard 0 0 lid 1 nil nil ind 0 0 lid 2 nil nil nil nil nil"
       "\n  rfd 0 0 lid 3 nil nil"
       "\n  flp"
       "\n    foe"
       "\n      bis inw dop lid 3"
       "\n      bis chw cli 32"
       "\n      ift igt lid 2 ili 0 nil"
       "\n        sms crf 1 nil nil apa lid 1 iax abl 1 sab 1 2 nil ili 7 ili 8 nil"
       "\n                        ina lid 2 isb nid 0 1 2 ili 1 nil nil nil nil"
       "\n        ina lid 2 ili 0"
       "\n        nil nil nil"
       "\n      nil"
       "\n    drf 4 ias ail 1 idx nil nil abl 1 sab 0 0 nil abs nil nil nil"
       "\n    nil"
       "\n  asr 0 lid 1 erf 23 brf 2"
       "\n  bis chw cli 59"
       "\n  nil"
       "\nnil"
       "\nsms crf 1 nil nil apa lid 1 iax abl 1 sab 1 5 nil ili 1 ili 2 ili 3 ili 4 ili 5 nil"
       "\n                ina lid 2 ili 1 nil nil nil nil"
       "\nnil",
       "1 7 8 ;2 3 4 5 ;"},
      // f(n) answers 0 when n <= 0, else num(new int[1..n, 1..(f(n - 1) mod 1) + 1]); the main statements
      // write f(3).
      {"the bounds of a new array", "2 1 0 9 2 24 2 1 0 0 0 2",
       "\nnil"
       "\ncdd 0 0 gid 1 nil fun 0 0 0 1 1 0 nil"
       "\n  nil ind 0 0 lid 1 nil nil nil nil nil nil"
       "\n  ift ile lid 1 ili 0 nil rti ili 0 nil nil nil"
       "\n  rti num idm abl 2 dab ili 1 lid 1"
       "\n                    dab ili 1 iad imd ufn sms crf 1 nil nil ina lid 1 isb nid 0 1 1 ili 1 nil nil nil nil"
       "\n                                      ili 1 ili 1 nil"
       "\n  nil"
       "\nnil"
       "\nbis inw ufn sms crf 1 nil nil ina lid 1 ili 3 nil nil nil nil"
       "\nbis nlw nil"
       "\nnil",
       "3\n"},
      // f(n) makes r := [10 n + 1, 10 n + 2] and, while n > 0, assigns r[] := f(n - 1)[]; it answers r. The
      // main statements write the elements of f(2).
      {"an array assignment whose source recurses into it", "4 1 0 13 4 41 3 3 4 4 2 4",
       "\nnil"
       "\ncdd 0 0 gid 1 nil fun 0 0 0 2 1 0 nil"
       "\n  nil ind 0 0 lid 1 nil nil nil nil nil"
       "\n  ard 0 0 lid 2 iax abl 1 sab 1 2 nil iad iml lid 1 ili 10 ili 1 iad iml lid 1 ili 10 ili 2 nil nil"
       "\n  nil"
       "\n  ift igt lid 1 ili 0 nil"
       "\n    iaa"
       "\n      asr 0 lid 2 abs nil sab 0 0"
       "\n      asr 0 ufn sms crf 1 nil nil ina lid 1 isb nid 0 1 1 ili 1 nil nil nil nil abs nil sab 0 0"
       "\n      abl 1 brf 2 nil"
       "\n      ina ias ail 1 idx nil nil blr 2 erf 19 nil ias ail 1 idx nil nil abl 1 brf 3 nil erf 26 nil"
       "\n    nil nil nil"
       "\n  rta lid 2"
       "\n  nil"
       "\nard 0 0 gid 3 nil nil"
       "\nnil"
       "\napa gid 3 ufn sms crf 1 nil nil ina lid 1 ili 2 nil nil nil nil"
       "\nbis inw idf ail 1 idx ili 1 nil gid 3 nil"
       "\nbis chw cli 32"
       "\nbis inw idf ail 1 idx ili 2 nil gid 3 nil"
       "\nbis nlw nil"
       "\nnil",
       "1 2\n"},
      // g(n) answers 0 when n <= 0; else it assigns r[] := [g(n - 1), n] to its array r of two elements and
      // answers 10 r[1] + r[2]. The main statements write g(3).
      {"an array-expression assignment whose element recurses into it", "3 1 0 11 2 32 3 3 3 3 1 2",
       "\nnil"
       "\ncdd 0 0 gid 1 nil fun 0 0 0 2 1 0 nil"
       "\n  nil ind 0 0 lid 1 nil nil nil nil nil"
       "\n  ard 0 0 lid 2 idm abl 1 sab 1 2 nil nil"
       "\n  nil"
       "\n  ift ile lid 1 ili 0 nil rti ili 0 nil nil nil"
       "\n  ixa"
       "\n    asr 0 lid 2 abs nil sab 0 0"
       "\n    ele iax abl 1 sab 1 2 nil ufn sms crf 1 nil nil ina lid 1 isb nid 0 1 1 ili 1 nil nil nil nil"
       "\n                              lid 1 nil"
       "\n    abl 1 brf 2 nil"
       "\n    ina ias ail 1 idx nil nil blr 3 erf 10 nil erf 11"
       "\n  rti iad iml idf ail 1 idx ili 1 nil lid 2 nil ili 10 idf ail 1 idx ili 2 nil lid 2 nil"
       "\n  nil"
       "\nnil"
       "\nbis inw ufn sms crf 1 nil nil ina lid 1 ili 3 nil nil nil nil"
       "\nbis nlw nil"
       "\nnil",
       "123\n"},
  };
  Expect_outputs(cases);
}

}  // namespace
