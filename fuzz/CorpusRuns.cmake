# The fuzz targets inside the Sayloft build: each *_fuzz.cpp is built with the project's own
# compiler and sanitizers as a plain program over the corpus driver in driver/ (no libFuzzer),
# and runs as a unit test: its seeds in corpus/<target>, then seeded mutations for a few seconds.
set(SAYLOFT_FUZZ_SECONDS 5 CACHE STRING "Seconds of mutations each fuzz target runs as a unit test")

add_library(sayloft_fuzz_driver STATIC
  driver/CorpusRunMain.cpp driver/FindingReport.cpp driver/Mutator.cpp driver/TokenDictionary.cpp)
target_compile_options(sayloft_fuzz_driver PRIVATE ${SAYLOFT_WARNINGS})

file(GLOB fuzz_sources CONFIGURE_DEPENDS "${CMAKE_CURRENT_SOURCE_DIR}/*_fuzz.cpp")
foreach(src IN LISTS fuzz_sources)
  get_filename_component(name "${src}" NAME_WE)
  add_executable(${name} "${src}")
  target_link_libraries(${name} PRIVATE sayloft_format sayloft_fuzz_driver)
  target_compile_options(${name} PRIVATE ${SAYLOFT_WARNINGS})
  add_test(NAME ${name} COMMAND ${name} "${CMAKE_CURRENT_SOURCE_DIR}/corpus/${name}"
    --dict "${CMAKE_CURRENT_SOURCE_DIR}/tokens.dict" --seconds ${SAYLOFT_FUZZ_SECONDS})
  set_tests_properties(${name} PROPERTIES LABELS "unit;fuzz" TIMEOUT 300)
endforeach()

# The driver itself: a planted fault that only a mutation reaches is found, printed and saved.
add_executable(finding_probe driver/FindingProbe.cpp)
target_link_libraries(finding_probe PRIVATE sayloft_fuzz_driver)
target_compile_options(finding_probe PRIVATE ${SAYLOFT_WARNINGS})
add_test(NAME fuzz_driver_reports_finding COMMAND finding_probe "${CMAKE_CURRENT_SOURCE_DIR}/corpus/tidy_level_fuzz"
  --dict "${CMAKE_CURRENT_SOURCE_DIR}/tokens.dict" --seconds 60)
set_tests_properties(fuzz_driver_reports_finding PROPERTIES LABELS "unit;fuzz" TIMEOUT 120
  PASS_REGULAR_EXPRESSION "==== fuzz finding in finding_probe: abort[^\n]*\n  input: mutation [0-9]+ of [^\n]+\n  \"[^\n]*\\\\xe2\\\\x80\\\\x8b[^\n]*\"\n  saved as finding-finding_probe")
