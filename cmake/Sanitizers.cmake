# AddressSanitizer and UndefinedBehaviorSanitizer for every target of the build, with the check of
# float-to-integer conversions that -fsanitize=undefined leaves out.
add_compile_options(-fsanitize=address,undefined,float-cast-overflow -fno-omit-frame-pointer
                    -fno-sanitize-recover=undefined,float-cast-overflow)
add_link_options(-fsanitize=address,undefined,float-cast-overflow)
