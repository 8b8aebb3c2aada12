// The statement that a creation carries (new, renew, the elements of a new array of inline structs) runs with
// the base expressions of the type and its ancestors naming the new instance, also when a field initialiser
// makes another instance of the same type first, with the plain tree walk and with the direct evaluators alike.
#include <string>

#include "loaded_program_support.h"

namespace {

using CreationInitialisers = runtimetest::LoadedProgramTest;
using runtimetest::program_case;

// Class A (type 1, base expression 1): field 2, initialised to 10.
const std::string kClassA =
    "\ntyd cls 0 2 0 nil nil nil sbs trf 1"
    "\n  ind 0 0 fdr erf 1 fid 2 ina fdr erf 1 fid 2 ili 10"
    "\n  nil nil nil nil nil nil";

TEST_F(CreationInitialisers, TheStatementOfACreationWritesTheNewInstance) {
  const program_case cases[] = {
      // g := new A carrying A.base.2 := 99; then g.2 is written.
      {"new", "3 0 1 5 2 15 0 0 0 0 0 1",
       "\nnil" + kClassA +
           "\nstd 0 0 gid 1 nil nil"
           "\nnil"
           "\nspa gid 1 snw trf 1 ina fdr erf 1 fid 2 ili 99"
           "\nbis inw sdr gid 1 fid 2 bis nlw nil"
           "\nnil",
       "99\n"},
      // Class A has field 2 (initialised to 1) and field 3, whose initialiser, the first time it runs, makes
      // new A carrying A.base.2 := 99. g := new A; then g.2 and g.3.2 are written.
      {"new inside a field initialiser of the same class", "5 0 1 11 4 36 0 0 0 0 0 2",
       "\nnil"
       "\ntyd cls 0 3 0 nil nil nil sbs trf 1"
       "\n  ind 0 0 fdr erf 1 fid 2 ina fdr erf 1 fid 2 ili 1"
       "\n  std 0 0 fdr erf 1 fid 3 nil"
       "\n    ift ilt gid 2 ili 1 nil"
       "\n      ina gid 2 iad gid 2 ili 1"
       "\n      spa fdr erf 1 fid 3 snw trf 1 ina fdr erf 1 fid 2 ili 99"
       "\n      nil nil nil"
       "\n  nil nil nil nil nil nil"
       "\nstd 0 0 gid 1 nil nil"
       "\nind 0 0 gid 2 ina gid 2 ili 0"
       "\nnil"
       "\nspa gid 1 snw trf 1 nil"
       "\nbis inw sdr gid 1 fid 2 bis chw cli 32 bis inw sdr sdr gid 1 fid 3 fid 2 bis nlw nil"
       "\nnil",
       "1 99\n"},
      // Class B (base expression 7) derives from A and adds field 3, initialised to 20. g := new B carrying
      // A.base.2 := 7 and B.base.3 := 8; then g.2 and g.3 are written.
      {"new of a derived class", "5 0 2 10 4 29 0 0 0 0 0 1",
       "\nnil" + kClassA +
           "\ntyd cls 0 3 0 trf 1 nil nil sbs trf 2"
           "\n  ind 0 0 fdr erf 7 fid 3 ina fdr erf 7 fid 3 ili 20"
           "\n  nil nil nil nil nil nil"
           "\nstd 0 0 gid 1 nil nil"
           "\nnil"
           "\nspa gid 1 snw trf 2 ift tru nil ina fdr erf 1 fid 2 ili 7 ina fdr erf 7 fid 3 ili 8 nil nil nil"
           "\nbis inw sdr gid 1 fid 2 bis chw cli 32 bis inw sdr gid 1 fid 3 bis nlw nil"
           "\nnil",
       "7 8\n"},
      // g := new A; g.2 := 5; renew g as A carrying A.base.2 := 42; then g.2 is written.
      {"renew", "3 0 1 7 2 21 0 0 0 0 0 1",
       "\nnil" + kClassA +
           "\nstd 0 0 gid 1 nil nil"
           "\nnil"
           "\nspa gid 1 snw trf 1 nil"
           "\nina sdr gid 1 fid 2 ili 5"
           "\nrnw gid 1 snw trf 1 ina fdr erf 1 fid 2 ili 42"
           "\nbis inw sdr gid 1 fid 2 bis nlw nil"
           "\nnil",
       "42\n"},
      // The inline struct S (base expression 1): field 1, initialised to 1. An array of two S whose elements
      // carry S.base.1 := 5; then the second element's field is written.
      {"the elements of a new array of inline structs", "3 0 1 4 2 16 1 1 1 1 0 1",
       "\nnil"
       "\ntyd str 1 1 tbs trf 1"
       "\n  ind 0 0 fos erf 1 fid 1 ina fos erf 1 fid 1 ili 1"
       "\n  nil"
       "\nard 0 0 gid 1 tdm abl 1 sab 1 2 nil trf 1 ina fos erf 1 fid 1 ili 5 nil"
       "\nnil"
       "\nbis inw sos tdf ail 1 idx ili 2 nil gid 1 nil trf 1 fid 1 bis nlw nil"
       "\nnil",
       "5\n"},
  };
  Expect_outputs(cases);
}

}  // namespace
