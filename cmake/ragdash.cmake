# Shared compile options for every target of the project.
add_library(rd_options INTERFACE)
target_compile_options(rd_options INTERFACE -Wall -Wextra)
if(RAGDASH_WERROR)
  target_compile_options(rd_options INTERFACE -Werror)
endif()
if(CMAKE_CXX_COMPILER_ID STREQUAL "GNU")
  # g++ 12 reports -Wrestrict on std::string concatenation at -O2 (a known false positive).
  target_compile_options(rd_options INTERFACE -Wno-restrict)
endif()
# Benchmarks and tests that count allocations replace the global operator new with malloc;
# g++ takes the matching free for a mismatch.
add_library(rd_counting_new INTERFACE)
if(CMAKE_CXX_COMPILER_ID STREQUAL "GNU")
  target_compile_options(rd_counting_new INTERFACE -Wno-mismatched-new-delete)
endif()
if(CMAKE_CXX_COMPILER_ID STREQUAL "GNU")
  # Keeps chains of symmetric-transfer coroutine resumes from growing the stack in Debug.
  target_compile_options(rd_options INTERFACE $<$<CONFIG:Debug>:-foptimize-sibling-calls>)
endif()
if(RAGDASH_SANITIZE)
  # g++'s "undefined" leaves out float-cast-overflow (a float beyond an int's range cast to
  # it), and it recovers from it unless named in -fno-sanitize-recover too. -O1, as the
  # sanitizers' own advice goes: unoptimised, a start-up of the game (which builds every level
  # once to check it) takes long enough that the kills of kill_mid_save seldom land in a save.
  # With the sanitizers' instrumentation g++ 12 warns of maybe-uninitialised members inside
  # libstdc++'s own std::function and std::regex, falsely.
  target_compile_options(rd_options INTERFACE -fsanitize=address,undefined,float-cast-overflow -fno-omit-frame-pointer
                                              -fno-sanitize-recover=undefined,float-cast-overflow -O1
                                              -Wno-maybe-uninitialized)
  target_link_options(rd_options INTERFACE -fsanitize=address,undefined,float-cast-overflow)
endif()
if(RAGDASH_FUZZ)
  # clang 14 cannot assemble UBSan's function checks on coroutine code under the fuzzer.
  target_compile_options(rd_options INTERFACE -fsanitize=fuzzer-no-link,address,undefined -fno-sanitize=function
                                              -fno-omit-frame-pointer -O1)
  target_link_options(rd_options INTERFACE -fsanitize=address,undefined)
endif()
target_include_directories(rd_options INTERFACE ${PROJECT_SOURCE_DIR})

# rd_module(name DIRS dir... DEPS target...): a static library of every .cpp in the
# given folders and their detail/ subfolders. A module whose folders hold no sources
# yet is an interface library, so the dependency graph can be written up front.
function(rd_module name)
  cmake_parse_arguments(M "" "" "DIRS;DEPS" ${ARGN})
  set(sources)
  foreach(dir IN LISTS M_DIRS)
    file(GLOB s CONFIGURE_DEPENDS ${PROJECT_SOURCE_DIR}/${dir}/*.cpp ${PROJECT_SOURCE_DIR}/${dir}/detail/*.cpp)
    list(APPEND sources ${s})
  endforeach()
  # A seam's two sides: name_desktop.cpp and name_web.cpp, one of them built.
  if(EMSCRIPTEN)
    list(FILTER sources EXCLUDE REGEX "_desktop\\.cpp$")
  else()
    list(FILTER sources EXCLUDE REGEX "_web\\.cpp$")
  endif()
  if(sources)
    add_library(${name} STATIC ${sources})
    target_link_libraries(${name} PUBLIC rd_options ${M_DEPS})
  else()
    add_library(${name} INTERFACE)
    target_link_libraries(${name} INTERFACE rd_options ${M_DEPS})
  endif()
endfunction()

# rd_test(name DIRS dir... DEPS target...): one GoogleTest executable per group of test folders.
function(rd_test name)
  cmake_parse_arguments(T "" "" "DIRS;DEPS" ${ARGN})
  set(sources)
  foreach(dir IN LISTS T_DIRS)
    file(GLOB s CONFIGURE_DEPENDS ${PROJECT_SOURCE_DIR}/${dir}/*.cpp)
    list(APPEND sources ${s})
  endforeach()
  if(NOT sources)
    return()
  endif()
  add_executable(${name} ${sources})
  target_link_libraries(${name} PRIVATE rd_options rd_counting_new ${T_DEPS} GTest::gmock GTest::gtest_main)
  add_test(NAME ${name} COMMAND ${name} --gtest_brief=1)
  set_tests_properties(${name} PROPERTIES
    ENVIRONMENT "RAGDASH_CONTENT=${PROJECT_SOURCE_DIR}/content;SDL_VIDEODRIVER=offscreen;SDL_AUDIODRIVER=dummy")
endfunction()
