// The natives of every native object kind used on an object that holds no engine object: one that never had
// "new" (its fields unset, as the applet's own "new" of the class leaves them) and one whose "free" has run
// (field 2 holds 0). Each acts as its Part says for an object without one; none stops the run on the field
// that "new" never set.
#include <functional>
#include <vector>

#include "modeller/trimmed_nurbs_client.h"
#include "interpreter/memrefs.h"
#include "interpreter/operand_stack.h"
#include "resource_natives_support.h"

namespace {

using resourcetest::Arg;
using resourcetest::Object;
using resourcetest::Scalar;

// The rows of the packer natives, whose objects hold their container's id as a long.
bool Packer_row(int32_t row) { return row >= 122 && row <= 151; }

class UnmadeObjects : public resourcetest::ResourceNativesTest {
 protected:
  void SetUp() override {
    ResourceNativesTest::SetUp();
    trimmed_nurbs_client_init(nurbs_component_load, nullptr, nullptr);
  }
  void TearDown() override {
    trimmed_nurbs_client_shutdown(nullptr);
    ResourceNativesTest::TearDown();
  }

  // An object of three fields that never had "new".
  static int32_t Never_made() { return New_memref(3); }

  // An object as "free" leaves it: field 2 holds 0, as a long for a packer.
  static int32_t Freed(int32_t row) {
    int32_t object = New_memref(3);
    if (Packer_row(row))
      Set_memref_long(object, 2, 0);
    else
      Set_memref_integer(object, 2, 0);
    Set_memref_integer(object, 3, 0);
    return object;
  }
};

// A native, the parameters after its object, and the check of what it pushes (null: it pushes nothing).
struct unmade_case {
  const char* native;
  int32_t row;
  std::vector<Arg> rest;
  std::function<void()> answer;
};

std::function<void()> Integer_answer(int32_t want) {
  return [want] { EXPECT_EQ(Pop_integer_operand(), want); };
}

std::function<void()> Scalar_answer(float want) {
  return [want] { EXPECT_EQ(Pop_scalar_operand(), want); };
}

TEST_F(UnmadeObjects, EveryKindAnswersAsForAnObjectWithoutOne) {
  const unmade_case cases[] = {
      {"texture free", 97, {}, nullptr},
      {"texture status", 107, {}, Integer_answer(2)},
      {"texture download_status", 205, {}, Integer_answer(4)},
      {"texture finish_loading", 108, {}, nullptr},
      {"image free", 95, {}, nullptr},
      {"sound free", 40, {}, nullptr},
      {"sound play", 37, {Scalar(0)}, nullptr},
      {"sound stop", 39, {}, nullptr},
      {"sound status", 109, {}, Integer_answer(1)},
      {"sound position", 119, {}, Scalar_answer(0)},
      {"sound looping", 120, {}, [] { EXPECT_FALSE(Pop_boolean_operand()); }},
      {"sound volume", 121, {}, Scalar_answer(0)},
      {"sound download_status", 206, {}, Integer_answer(4)},
      {"data_packer free", 131, {}, nullptr},
      {"data_unpacker free", 143, {}, nullptr},
      {"data_resource free", 208, {}, nullptr},
      {"data_resource download_status", 210, {}, Integer_answer(4)},
      {"data_resource finish_loading", 211, {}, nullptr},
      {"data_resource extract_data into a packer without a container", 209, {Object(New_memref(3))}, nullptr},
      {"ip_address free", 153, {}, nullptr},
      {"ip_address get_ip_string", 156, {}, [] { EXPECT_EQ(Pop_handle_operand(), 0); }},
      {"ip_address get_broadcast", 158, {}, nullptr},
      {"tcp_client_socket free", 160, {}, nullptr},
      {"tcp_client_socket close", 162, {}, nullptr},
      {"tcp_client_socket get_remote_port", 164, {}, Integer_answer(0)},
      {"tcp_server_socket free", 169, {}, nullptr},
      {"tcp_server_socket close_all", 172, {}, nullptr},
      {"tcp_server_socket accept", 173, {}, Integer_answer(0)},
      {"udp_socket free", 182, {}, nullptr},
      {"udp_socket get_local_port", 185, {}, Integer_answer(0)},
      {"nurbs_curve evaluate", 216, {Scalar(0.5f)}, [] { EXPECT_EQ(Pop_vector_operand(), zero_vector); }},
      {"nurbs_curve free", 217, {}, nullptr},
  };
  for (const unmade_case& c : cases) {
    for (bool freed : {false, true}) {
      SCOPED_TRACE(testing::Message() << c.native << (freed ? ", freed" : ", never made"));
      std::vector<Arg> args = {Object(freed ? Freed(c.row) : Never_made())};
      args.insert(args.end(), c.rest.begin(), c.rest.end());
      long height = Operand_stack_height();
      runtimetest::Outcome outcome = runtimetest::Outcome_of([&] { Call(c.row, args); });
      ASSERT_EQ(outcome.ending, runtimetest::Ending::returned) << outcome.message;
      if (c.answer) c.answer();
      EXPECT_EQ(Operand_stack_height(), height) << "one answer, or none";
    }
  }
}

// The natives whose Part expects an object that holds its engine object stop the run with the registry's
// message for none, before "new" as after "free".
TEST_F(UnmadeObjects, NativesThatNeedTheirObjectStopOnNone) {
  struct {
    int32_t row;
    const char* message;
  } cases[] = {{202, "Tried to use a image with value \"none\"."},
               {122, "Tried to use a data packer with value \"none\"."},
               {132, "Tried to use a data packer with value \"none\"."}};
  for (const auto& c : cases) {
    for (bool freed : {false, true}) {
      SCOPED_TRACE(testing::Message() << c.row << (freed ? ", freed" : ", never made"));
      int32_t object = freed ? Freed(c.row) : Never_made();
      runtimetest::Expect_applet_error([&] { Call(c.row, {Object(object), resourcetest::Integer(8)}); }, c.message);
    }
  }
}

}  // namespace
