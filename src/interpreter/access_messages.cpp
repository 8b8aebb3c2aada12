// The messages of typed readers that meet a record of the wrong kind, by value type and location.
#include <iterator>

#include "foundation/errors.h"
#include "interpreter/location_access.h"
#include "interpreter/runtime_error.h"

namespace {

// Columns: stack, local, global, handle, memref, parameter.
const char* const kWrongKindMessages[][kAccessColumns] = {
    {"Cannot access uninitialized boolean.", "Cannot access uninitialized local boolean.",
     "Cannot access uninitialized stack boolean.", "Cannot access uninitialized boolean element.",
     "Cannot access uninitialized boolean field.", "Cannot access uninitialized boolean parameter."},
    {"Cannot access uninitialized char.", "Cannot access uninitialized local char.",
     "Cannot access uninitialized stack char.", "Cannot access uninitialized char element.",
     "Cannot access uninitialized char field.", "Cannot access uninitialized char parameter."},
    {"Cannot access uninitialized byte.", "Cannot access uninitialized local byte.",
     "Cannot access uninitialized stack byte.", "Cannot access uninitialized byte element.",
     "Cannot access uninitialized byte field.", "Cannot access uninitialized byte parameter."},
    {"Cannot access uninitialized short.", "Cannot access uninitialized local short.",
     "Cannot access uninitialized stack short.", "Cannot access uninitialized short element.",
     "Cannot access uninitialized short field.", "Cannot access uninitialized short parameter."},
    {"Cannot access uninitialized integer.", "Cannot access uninitialized local integer.",
     "Cannot access uninitialized stack integer.", "Cannot access uninitialized integer element.",
     "Cannot access uninitialized integer field.", "Cannot access uninitialized integer parameter."},
    {"Cannot access uninitialized long.", "Cannot access uninitialized local long.",
     "Cannot access uninitialized stack long.", "Cannot access uninitialized long element.",
     "Cannot access uninitialized long field.", "Cannot access uninitialized long parameter."},
    {"Cannot access uninitialized scalar.", "Cannot access uninitialized local scalar.",
     "Cannot access uninitialized stack scalar.", "Cannot access uninitialized scalar element.",
     "Cannot access uninitialized scalar field.", "Cannot access uninitialized scalar parameter."},
    {"Cannot access uninitialized double.", "Cannot access uninitialized local double.",
     "Cannot access uninitialized stack double.", "Cannot access uninitialized double element.",
     "Cannot access uninitialized double field.", "Cannot access uninitialized double parameter."},
    {"Cannot access uninitialized handle.", "Cannot access uninitialized local handle.",
     "Cannot access uninitialized global handle.", "Cannot access uninitialized handle element.",
     "Cannot access uninitialized handle field.", "Cannot access uninitialized handle parameter."},
    {"Cannot access uninitialized heap index.", "Cannot access uninitialized local heap index.",
     "Cannot access uninitialized global heap index.", "Cannot access uninitialized heap index element.",
     "Cannot access uninitialized heap index field.", "Cannot access uninitialized heap index parameter."},
    {"Cannot access uninitialized stack index.", "Cannot access uninitialized local stack index.",
     "Cannot access uninitialized global stack index.", "Cannot access uninitialized stack index element.",
     "Cannot access uninitialized stack index field.", "Cannot access uninitialized stack index parameter."},
    {"Cannot access uninitialized memref.", "Cannot access uninitialized local memref.",
     "Cannot access uninitialized global memref.", "Cannot access uninitialized memref element.",
     "Cannot access uninitialized memref field.", "Cannot access uninitialized memref parameter."},
    {"Cannot access uninitialized reference.", "Cannot access uninitialized local reference.",
     "Cannot access uninitialized reference.", "Cannot access uninitialized reference element.",
     "Cannot access uninitialized reference field.", "Cannot access uninitialized reference parameter."},
    // An address parameter is read as a local address, so its column repeats the local message.
    {"Cannot access uninitialized reference.", "Cannot access uninitialized local reference.",
     "Cannot access uninitialized global reference.", "Cannot access uninitialized reference element.",
     "Cannot access uninitialized reference field.", "Cannot access uninitialized local reference."},
};
// The number of rows is deduced from the initialiser, so a row left out or added would otherwise
// go unnoticed until a lookup read the wrong message or ran past the table. The check covers the
// count alone: the rows must also stand in the order of access_type and the entries in that of
// access_column, and a row with too few entries still compiles, with null pointers at its end.
static_assert(std::size(kWrongKindMessages) == kAccessTypes);

}  // namespace

// Picks the message by type and column, then one of two ways to report it: Runtime_error for the
// plain values outside a memref, OVError with an internal error for the rest. A new access type
// needs its row in the table at the matching place, and its position before or after double_access
// decides which way it is reported.
void Report_wrong_kind(access_type type, access_column column) {
  // Neither index is checked, so both must be real enumerators and not the counts kAccessTypes or
  // kAccessColumns.
  const char* message = kWrongKindMessages[type][column];
  // The comparison relies on the order of access_type: the rows from boolean to double come first,
  // and handles, indexes, memrefs and references follow. An integer in the local column gives the
  // runtime error "Cannot access uninitialized local integer.", the same integer in the memref
  // column goes on to the internal error "Cannot access uninitialized integer field.", and a
  // handle goes there from every column. There is no else: Runtime_error is counted on not to
  // return, or the message would be reported twice.
  if (type <= double_access && column != memref_column) Runtime_error(message);
  // The message is passed as an argument and not as the format, so a percent sign in a table entry
  // would be printed as it stands.
  OVError(kErrInternal, 0, __FILE__, __LINE__, "%s", message);
}
