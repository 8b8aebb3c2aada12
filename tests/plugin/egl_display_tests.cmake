# Read by CTest after the discovered plug-in tests: the tests that draw through the EGL display which the
# plug-in's end closes unwind allocations fully under the leak checker.
set_tests_properties(
  PluginPortTest.ABrowserResizeNeverReachesAWindowInTheMiddleOfItsOpenOrClose
  PluginPortTest.TheContextDestroyedAtAnAppletsOwnStopIsNeverInUseByAResize
  PROPERTIES ENVIRONMENT_MODIFICATION "LSAN_OPTIONS=string_append::fast_unwind_on_malloc=0")
