// Digest lists of the resource natives.
#include "natives/native_digests.h"

#include "foundation/errors.h"
#include "foundation/string_functions.h"
#include "interpreter/arrays.h"
#include "interpreter/native_params.h"
#include "interpreter/typed_access.h"
#include "natives/native_arrays.h"

namespace {

// Characters in the hexadecimal form of a SHA-1 digest.
constexpr int kDigestDigits = 40;

}  // namespace

std::vector<std::string> Get_digest_list_param(long* counter, const char* native) {
  int32_t list = Get_handle_param(counter);
  std::vector<std::string> digests;
  if (list == 0) return digests;
  int32_t count = Array_count(list, 0);  // a negative count stops the run rather than skip the check
  long first = Get_handle_heap_index(list, 1);
  for (int32_t i = 0; i < count; i++) {
    std::string text;
    Get_string(&text, Get_handle_handle(list, first + i));
    if (text.size() != kDigestDigits) {
      OVError(kErrApplication, 0, __FILE__, __LINE__,
              "%s was called with a hash paramater that is %d characters long, it should be %d characters long.",
              native, int(text.size()), kDigestDigits);
      return digests;
    }
    digests.push_back(HexToBinary(text.c_str()));
  }
  return digests;
}
