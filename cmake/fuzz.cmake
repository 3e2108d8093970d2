# Fuzz harnesses.  Each parser that takes outside input has one:
# FOLDER/fuzz/fuzz_NAME.cpp defines LLVMFuzzerTestOneInput, and
# FOLDER/fuzz/corpus_NAME/ holds its seed inputs.
#
#   korvane_fuzzer(NAME SOURCES file.cpp... LIBS lib...)
#
# With KORVANE_FUZZ (clang), fuzz_NAME is a libFuzzer program (`make fuzz`).
# Otherwise it is built with a small driver that runs every seed and a
# bounded number of inputs made from them, as the test Fuzz.NAME.
option(KORVANE_FUZZ "Build the fuzz harnesses as libFuzzer programs (needs clang)" OFF)

function(korvane_fuzzer name)
  cmake_parse_arguments(F "" "" "SOURCES;LIBS" ${ARGN})
  set(corpus ${CMAKE_CURRENT_SOURCE_DIR}/fuzz/corpus_${name})
  if(KORVANE_FUZZ)
    add_executable(fuzz_${name} ${F_SOURCES})
    target_compile_options(fuzz_${name} PRIVATE -fsanitize=fuzzer,address,undefined)
    target_link_options(fuzz_${name} PRIVATE -fsanitize=fuzzer,address,undefined)
    target_link_libraries(fuzz_${name} PRIVATE ${F_LIBS})
    set_property(GLOBAL APPEND PROPERTY KORVANE_FUZZERS "fuzz_${name}:${corpus}")
  elseif(BUILD_TESTING)
    add_executable(fuzz_${name} ${F_SOURCES} ${PROJECT_SOURCE_DIR}/tests/fuzz_driver.cpp)
    target_link_libraries(fuzz_${name} PRIVATE ${F_LIBS})
    add_test(NAME Fuzz.${name} COMMAND fuzz_${name} ${corpus} 20000)
  endif()
endfunction()
