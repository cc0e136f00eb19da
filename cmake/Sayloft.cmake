# Shared build settings and helpers.

set(SAYLOFT_WARNINGS -Wall -Wextra -Wpedantic -Werror -Wno-error=deprecated-declarations)
# GCC 12 at -O3 reports -Wrestrict inside std::basic_string's own copies (a known false positive
# of its optimiser); keep it visible, but not fatal.
if(CMAKE_CXX_COMPILER_ID STREQUAL "GNU")
  list(APPEND SAYLOFT_WARNINGS -Wno-error=restrict)
endif()

if(SAYLOFT_SANITIZE)
  add_compile_options(-fsanitize=address,undefined -fno-omit-frame-pointer -fno-sanitize-recover=undefined)
  add_link_options(-fsanitize=address,undefined)
endif()
if(SAYLOFT_TSAN)
  add_compile_options(-fsanitize=thread -fno-omit-frame-pointer)
  add_link_options(-fsanitize=thread)
endif()
# The sanitized programs are large (some 190 MB each); lld links them in about half the CPU of ld.bfd.
if(SAYLOFT_SANITIZE OR SAYLOFT_TSAN)
  add_link_options(-fuse-ld=lld)
endif()

# Precompiled headers for the sanitized builds, where the test sources spend about half their
# compile parsing Qt, GoogleTest and the standard library. Third-party headers only: the layers'
# own #include lines stay the whole truth for tools/check-layers. Off in the plain builds, so a
# source that leans on a precompiled header for a missing #include still fails to build there.
if(SAYLOFT_SANITIZE OR SAYLOFT_TSAN)
  set(pch_default ON)
else()
  set(pch_default OFF)
endif()
option(SAYLOFT_PCH "Precompile the third-party headers (on by default in the sanitized builds)" ${pch_default})
# The test programs' sources compiled several to a unit in the sanitized builds: each test source
# otherwise generates again the same GoogleTest, Qt and standard-library code, about half of its
# compile. The plain builds compile each source alone, so each still builds on its own includes.
# Two test sources that share a unit share its file scope: a helper's name defined in both fails
# to build there, so such helpers get names of their own or move to a shared header.
option(SAYLOFT_UNITY "Compile the test programs' sources several to a unit (on by default in the sanitized builds)" ${pch_default})

set(SAYLOFT_PCH_STD
  <algorithm> <array> <atomic> <chrono> <cmath> <condition_variable> <cstddef> <cstdint>
  <cstdlib> <cstring> <functional> <map> <memory> <mutex> <optional> <set> <string>
  <string_view> <unordered_map> <utility> <vector>)
set(SAYLOFT_PCH_ICU <unicode/regex.h> <unicode/uchar.h> <unicode/unistr.h>)
set(SAYLOFT_PCH_QT_CORE
  <QByteArray> <QCoreApplication> <QDateTime> <QDir> <QFile> <QFileInfo> <QJsonArray>
  <QJsonDocument> <QJsonObject> <QMetaObject> <QObject> <QPointer> <QRegularExpression>
  <QSaveFile> <QString> <QStringList> <QThread> <QTimer> <QUuid>
  <QDBusConnection> <QDBusMessage> <QDBusPendingReply> <QGuiApplication> <QCoroTask>)
set(SAYLOFT_PCH_QT_WIDGETS
  <QApplication> <QCheckBox> <QColor> <QComboBox> <QEvent> <QFrame> <QHBoxLayout> <QIcon>
  <QLabel> <QLineEdit> <QPainter> <QPainterPath> <QPushButton> <QScreen> <QScrollArea>
  <QVBoxLayout> <QWidget>)
set(SAYLOFT_PCH_TESTS
  <gtest/gtest.h> <filesystem> <fstream> <sstream> <thread>
  <QElapsedTimer> <QImage> <QProcess> <QSignalSpy> <QTemporaryDir> <QTest> <QWindow>)

# sayloft_precompile(TARGET [FROM target] [HEADERS header...])
# The target's precompiled headers, or those of FROM (same compile flags) reused.
function(sayloft_precompile name)
  cmake_parse_arguments(ARG "" "FROM" "HEADERS" ${ARGN})
  if(NOT SAYLOFT_PCH)
    return()
  endif()
  if(ARG_FROM)
    target_precompile_headers(${name} REUSE_FROM ${ARG_FROM})
  else()
    target_precompile_headers(${name} PRIVATE ${ARG_HEADERS})
  endif()
endfunction()

# sayloft_library(NAME DIRS dir... [EXCLUDE file...])
# A static library of every .cpp below the given folders (each folder owns its files;
# adding a file needs no edit here).
function(sayloft_library name)
  cmake_parse_arguments(ARG "" "" "DIRS;EXCLUDE" ${ARGN})
  set(sources)
  foreach(dir IN LISTS ARG_DIRS)
    file(GLOB_RECURSE found CONFIGURE_DEPENDS
      "${CMAKE_SOURCE_DIR}/${dir}/*.cpp" "${CMAKE_SOURCE_DIR}/${dir}/*.h"
      "${CMAKE_SOURCE_DIR}/${dir}/*.qrc")
    list(APPEND sources ${found})
  endforeach()
  foreach(ex IN LISTS ARG_EXCLUDE)
    list(REMOVE_ITEM sources "${CMAKE_SOURCE_DIR}/${ex}")
  endforeach()
  if(NOT sources)
    set(stub "${CMAKE_BINARY_DIR}/stubs/${name}_empty.cpp")
    file(WRITE "${stub}" "// ${name} has no sources yet\n")
    list(APPEND sources "${stub}")
  endif()
  add_library(${name} STATIC ${sources})
  target_include_directories(${name} PUBLIC "${CMAKE_SOURCE_DIR}")
  target_compile_options(${name} PRIVATE ${SAYLOFT_WARNINGS})
endfunction()

# Unit-test programs run as this many processes each (CI), or 0: one process per test, each
# test its own ctest entry (development).
set(SAYLOFT_TEST_SHARDS 0 CACHE STRING "processes per unit-test program; 0 for one per test")

# sayloft_test(NAME DIRS dir... LIBS lib... [LABELS label...] [ONLY_THREADED])
# One GoogleTest executable of every *_test.cpp below the folders, its cases registered with ctest;
# ONLY_THREADED: of those that start threads alone (their own, or through the serial queue or the
# AT-SPI reader, which each run a worker thread).
function(sayloft_test name)
  cmake_parse_arguments(ARG "ONLY_THREADED" "" "DIRS;LIBS;LABELS" ${ARGN})
  set(sources)
  foreach(dir IN LISTS ARG_DIRS)
    file(GLOB_RECURSE found CONFIGURE_DEPENDS "${CMAKE_CURRENT_SOURCE_DIR}/${dir}/*_test.cpp")
    list(APPEND sources ${found})
  endforeach()
  if(ARG_ONLY_THREADED)
    set(threaded)
    foreach(src IN LISTS sources)
      file(STRINGS "${src}" starts REGEX "std::(j?thread|async)|SerialQueue|AtspiReader")
      if(starts)
        list(APPEND threaded "${src}")
      endif()
    endforeach()
    set(sources ${threaded})
  endif()
  if(NOT sources)
    return()
  endif()
  add_executable(${name} ${sources})
  target_link_libraries(${name} PRIVATE ${ARG_LIBS} GTest::gtest GTest::gmock)
  target_compile_options(${name} PRIVATE ${SAYLOFT_WARNINGS})
  if(SAYLOFT_UNITY)
    set_target_properties(${name} PROPERTIES UNITY_BUILD ON UNITY_BUILD_BATCH_SIZE 8)
    # Every source is an included file in a unit, so GCC takes a test's own anonymous types in
    # a coroutine's frame for a header's mistake.
    target_compile_options(${name} PRIVATE -Wno-subobject-linkage)
    # Xlib's macros (Status, None, Bool) would reach the sources after it in the unit.
    foreach(src IN LISTS sources)
      file(STRINGS "${src}" xlib REGEX "#include <X11/(Xlib|Xutil|Xatom|extensions/)")
      if(xlib)
        set_source_files_properties("${src}" PROPERTIES SKIP_UNITY_BUILD_INCLUSION ON)
      endif()
    endforeach()
  endif()
  if(NOT ARG_LABELS)
    set(ARG_LABELS unit)
  endif()
  if(SAYLOFT_TEST_SHARDS GREATER 0 AND NOT "desktop" IN_LIST ARG_LABELS)
    # A few processes per program instead of one per test: under the sanitizers starting the
    # program costs more than most of its tests. GoogleTest deals the tests out round-robin.
    math(EXPR last "${SAYLOFT_TEST_SHARDS} - 1")
    foreach(shard RANGE ${last})
      add_test(NAME ${name}_shard_${shard} COMMAND ${name} --gtest_brief=1)
      set_tests_properties(${name}_shard_${shard} PROPERTIES LABELS "${ARG_LABELS}" TIMEOUT 900
        ENVIRONMENT "GTEST_TOTAL_SHARDS=${SAYLOFT_TEST_SHARDS};GTEST_SHARD_INDEX=${shard}")
    endforeach()
  else()
    gtest_discover_tests(${name} DISCOVERY_TIMEOUT 60
      PROPERTIES LABELS "${ARG_LABELS}" TIMEOUT 300)
  endif()
endfunction()
