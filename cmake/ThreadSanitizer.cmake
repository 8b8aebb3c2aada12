# ThreadSanitizer for every target of the build (it cannot be combined with AddressSanitizer).
add_compile_options(-fsanitize=thread -fno-omit-frame-pointer)
add_link_options(-fsanitize=thread)
