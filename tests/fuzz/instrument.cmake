# Included by the top-level CMakeLists.txt before any target exists when
# KELMORA_FUZZ is on: every library is then built with coverage feedback for
# libFuzzer and with AddressSanitizer and UndefinedBehaviorSanitizer, so that
# the fuzzers see into the code under test and any report stops them.
if(NOT CMAKE_CXX_COMPILER_ID STREQUAL "Clang")
  message(FATAL_ERROR "KELMORA_FUZZ needs clang: configure with -DCMAKE_CXX_COMPILER=clang++")
endif()
add_compile_options(-fsanitize=fuzzer-no-link,address,undefined -fno-sanitize-recover=all
                    -fno-omit-frame-pointer)
add_link_options(-fsanitize=address,undefined)
