# Helpers shared by every folder's CMakeLists.txt.

# Warnings (as errors when WARDROBE_WERROR) and sanitizers for the project's own targets.
function(wardrobe_target_defaults target)
  target_compile_features(${target} PUBLIC cxx_std_20)
  target_include_directories(${target} PUBLIC ${PROJECT_SOURCE_DIR})
  target_compile_options(${target} PRIVATE -Wall -Wextra -Wno-unused-parameter)
  if(WARDROBE_WERROR)
    target_compile_options(${target} PRIVATE -Werror)
  endif()
  get_target_property(type ${target} TYPE)
  if(type STREQUAL "SHARED_LIBRARY")
    # A library's calls to its own functions bind when it is linked, not by the loader at every
    # start (the program loads some 40 of them).
    target_link_options(${target} PRIVATE "LINKER:-Bsymbolic-functions")
  endif()
  if(WARDROBE_SANITIZE)
    target_compile_options(${target} PUBLIC -fsanitize=address,undefined -fno-omit-frame-pointer)
    target_link_options(${target} PUBLIC -fsanitize=address,undefined)
  endif()
  # The code a fuzz target calls must carry the coverage counters too, or libFuzzer sees only
  # the target's own few edges and mutates blind.
  if(WARDROBE_FUZZ)
    target_compile_options(${target} PRIVATE -fsanitize=fuzzer-no-link,address,undefined -fno-omit-frame-pointer)
    target_link_options(${target} PRIVATE -fsanitize=address,undefined)
  endif()
endfunction()

# wardrobe_test(NAME name SOURCES ... LIBS ... [PROPERTIES ...]): one GoogleTest program per
# area, registered with CTest test by test; PROPERTIES go to gtest_discover_tests.
function(wardrobe_test)
  if(NOT WARDROBE_BUILD_TESTS)
    return()
  endif()
  cmake_parse_arguments(T "" "NAME" "SOURCES;LIBS;PROPERTIES" ${ARGN})
  add_executable(${T_NAME} ${T_SOURCES})
  wardrobe_target_defaults(${T_NAME})
  # Component types register from their shared libraries' initialisers: a library named in LIBS
  # stays linked even when the test calls none of its functions (a scene file may need it).
  target_link_options(${T_NAME} PRIVATE "LINKER:--no-as-needed")
  target_link_libraries(${T_NAME} PRIVATE ${T_LIBS} GTest::gtest GTest::gtest_main Threads::Threads)
  set_target_properties(${T_NAME} PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/tests)
  # Test programs find the built tree through WARDROBE_BIN_DIR, WARDROBE_ASSET_DIR and
  # WARDROBE_SOURCE_DIR; tests/test_env.cpp sets them (unless already set) from these values,
  # so a test runs the same from CTest and by hand.
  target_sources(${T_NAME} PRIVATE ${PROJECT_SOURCE_DIR}/tests/test_env.cpp)
  target_compile_definitions(${T_NAME} PRIVATE
    WARDROBE_TEST_BIN_DIR="${CMAKE_BINARY_DIR}/bin"
    WARDROBE_TEST_ASSET_DIR="${WARDROBE_ASSET_DIR}"
    WARDROBE_TEST_SOURCE_DIR="${PROJECT_SOURCE_DIR}")
  # Each test is labelled with its program's name, so a run can pick programs by name
  # (scripts/test-asan does).
  gtest_discover_tests(${T_NAME} DISCOVERY_TIMEOUT 60 PROPERTIES LABELS ${T_NAME} ${T_PROPERTIES})
endfunction()

# wardrobe_fuzz(NAME name SOURCES ... LIBS ... CORPUS dir): a fuzz target defining
# LLVMFuzzerTestOneInput. With WARDROBE_FUZZ it links libFuzzer; otherwise it links a small
# driver that replays the corpus, and CTest runs that replay so the target keeps building and
# keeps passing its seeds.
function(wardrobe_fuzz)
  cmake_parse_arguments(F "" "NAME;CORPUS" "SOURCES;LIBS" ${ARGN})
  add_executable(${F_NAME} ${F_SOURCES})
  wardrobe_target_defaults(${F_NAME})
  target_link_libraries(${F_NAME} PRIVATE ${F_LIBS})
  set_target_properties(${F_NAME} PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/fuzz)
  add_dependencies(wardrobe_fuzzers ${F_NAME})
  if(WARDROBE_FUZZ)
    target_compile_options(${F_NAME} PRIVATE -fsanitize=fuzzer,address,undefined)
    target_link_options(${F_NAME} PRIVATE -fsanitize=fuzzer,address,undefined)
  else()
    target_sources(${F_NAME} PRIVATE ${PROJECT_SOURCE_DIR}/fuzz/replay_main.cpp)
    if(WARDROBE_BUILD_TESTS AND F_CORPUS)
      add_test(NAME fuzz_replay.${F_NAME} COMMAND ${F_NAME} ${F_CORPUS})
      set_tests_properties(fuzz_replay.${F_NAME} PROPERTIES LABELS ${F_NAME})
    endif()
  endif()
endfunction()

# wardrobe_library(name SOURCES ... LINKS ...): one of the project's libraries, compiled once
# and used two ways. `name` is a shared library, for the tools, tests and benchmarks; its
# sources are compiled in the object library `name`_objects, whose object files the game
# program links directly (wardrobe_link_program_objects), so the game starts without loading
# and binding some 25 libraries of its own. LINKS are public. An item of LINKS that has an
# objects twin (T_objects, aliases included) is replaced by it for the object library, so that
# graph never names a shared library of ours.
function(wardrobe_library name)
  cmake_parse_arguments(L "" "" "SOURCES;LINKS" ${ARGN})
  add_library(${name}_objects OBJECT ${L_SOURCES})
  wardrobe_target_defaults(${name}_objects)
  foreach(item ${L_LINKS})
    target_link_libraries(${name}_objects PUBLIC "$<IF:$<TARGET_EXISTS:${item}_objects>,${item}_objects,${item}>")
  endforeach()
  add_library(${name} SHARED)
  wardrobe_target_defaults(${name})
  target_link_libraries(${name} PUBLIC ${name}_objects ${L_LINKS})
  set_property(GLOBAL APPEND PROPERTY WARDROBE_PROGRAM_OBJECTS ${name}_objects)
endfunction()

# Links the object files of every wardrobe_library into `program` (the game), in place of the
# shared libraries. Call it after all libraries are defined.
function(wardrobe_link_program_objects program)
  get_property(objects GLOBAL PROPERTY WARDROBE_PROGRAM_OBJECTS)
  target_link_libraries(${program} PRIVATE ${objects})
  set_target_properties(${program} PROPERTIES WARDROBE_LINKS_OBJECTS ON)
endfunction()

# The engine's base for a static library that programs of both kinds link (the protocol, the
# asset index): its object files in the game program (which must not load the shared copy
# beside them), the shared library everywhere else.
function(wardrobe_link_engine_core target)
  target_link_libraries(${target} PUBLIC
    "$<IF:$<BOOL:$<TARGET_PROPERTY:WARDROBE_LINKS_OBJECTS>>,engine::core_objects,engine::core>")
endfunction()

# wardrobe_engine_library(sub SOURCES ... LINKS ...): the library of folder engine/<sub>,
# wardrobe_engine_<sub> (alias engine::<sub>, objects engine::<sub>_objects); LINKS are public:
# the subsystem's headers include theirs.
function(wardrobe_engine_library sub)
  cmake_parse_arguments(L "" "" "SOURCES;LINKS" ${ARGN})
  wardrobe_library(wardrobe_engine_${sub} SOURCES ${L_SOURCES} LINKS ${L_LINKS})
  add_library(engine::${sub} ALIAS wardrobe_engine_${sub})
  add_library(engine::${sub}_objects ALIAS wardrobe_engine_${sub}_objects)
endfunction()

# wardrobe_game_library(target): adds a game library (src/<subsystem>, made by wardrobe_library)
# to wardrobe::game, the one list the tools and the tests link. Call it once in the library's
# own CMakeLists.txt, right after wardrobe_library.
function(wardrobe_game_library target)
  target_link_libraries(wardrobe_game INTERFACE ${target})
endfunction()
