# Warnings for the project's own targets: call ov_warnings(target).
function(ov_warnings target)
  target_compile_options(${target} PRIVATE -Wall -Wextra)
endfunction()
