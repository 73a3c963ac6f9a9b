# Helpers every deliverable uses for its targets and tests.

# kintrail_component_enabled(NAME OUT): is NAME among KINTRAIL_COMPONENTS?
function(kintrail_component_enabled name out)
  if("all" IN_LIST KINTRAIL_COMPONENTS OR name IN_LIST KINTRAIL_COMPONENTS)
    set(${out} TRUE PARENT_SCOPE)
  else()
    set(${out} FALSE PARENT_SCOPE)
  endif()
endfunction()

# kintrail_add_test(NAME SOURCES ... [LIBS ...] [LABELS ...] [GUI] [ENV ...] [FIXTURES ...])
# One GoogleTest executable, its cases registered with CTest one by one.
# GUI tests link the shared window-test main (QApplication offscreen).
# Each test runs with KINTRAIL_TESTDATA pointing at the shared test data and
# in its own working folder under the build tree; FIXTURES are CTest
# fixtures (a database server, say) its cases need.
function(kintrail_add_test name)
  cmake_parse_arguments(T "GUI" "TIMEOUT" "SOURCES;LIBS;LABELS;ENV;FIXTURES" ${ARGN})
  add_executable(${name} ${T_SOURCES})
  if(T_GUI)
    target_link_libraries(${name} PRIVATE ${T_LIBS} kintrail::gui_test_main)
    list(APPEND T_LABELS gui)
    list(APPEND T_ENV QT_QPA_PLATFORM=offscreen QTWEBENGINE_DISABLE_SANDBOX=1
         "QTWEBENGINE_CHROMIUM_FLAGS=--no-sandbox --disable-gpu")
    if(KINTRAIL_SANITIZE)
      list(APPEND T_ENV "LSAN_OPTIONS=suppressions=${PROJECT_SOURCE_DIR}/tests/support/lsan-qt.supp"
           "ASAN_OPTIONS=new_delete_type_mismatch=0")
    endif()
  else()
    target_link_libraries(${name} PRIVATE ${T_LIBS} GTest::gtest GTest::gmock GTest::gtest_main)
  endif()
  if(NOT T_LABELS)
    set(T_LABELS unit)
  endif()
  if(NOT T_TIMEOUT)
    set(T_TIMEOUT 300)
  endif()
  set(fixtures)
  if(T_FIXTURES)
    set(fixtures FIXTURES_REQUIRED "${T_FIXTURES}")
  endif()
  set(workdir ${CMAKE_CURRENT_BINARY_DIR}/${name}.work)
  file(MAKE_DIRECTORY ${workdir})
  target_compile_definitions(${name} PRIVATE
    KINTRAIL_TESTDATA_DIR="${KINTRAIL_TESTDATA_DIR}"
    KINTRAIL_BINARY_DIR="${CMAKE_BINARY_DIR}"
    KINTRAIL_SOURCE_DIR="${CMAKE_SOURCE_DIR}")
  # The environment goes on the command line through `env`, which CTest runs
  # both to discover the cases and to run each (gtest_discover_tests would
  # keep only the first element of a list-valued ENVIRONMENT property).
  set_property(TARGET ${name} PROPERTY CROSSCOMPILING_EMULATOR
               env "KINTRAIL_TESTDATA=${KINTRAIL_TESTDATA_DIR}" ${T_ENV})
  gtest_discover_tests(${name}
    TEST_PREFIX "${name}."
    WORKING_DIRECTORY ${workdir}
    DISCOVERY_TIMEOUT 60
    PROPERTIES TIMEOUT ${T_TIMEOUT} ${fixtures})
  # The labels are set on the discovered cases by a script of their own, read
  # after the discovery's: passed through PROPERTIES, a list of two labels
  # would lose its second and the property after it.
  set(labels_script ${CMAKE_CURRENT_BINARY_DIR}/${name}_labels.cmake)
  file(WRITE ${labels_script}
       "if(${name}_TESTS)\n  set_tests_properties(\${${name}_TESTS} PROPERTIES LABELS \"${T_LABELS}\")\nendif()\n")
  set_property(DIRECTORY APPEND PROPERTY TEST_INCLUDE_FILES ${labels_script})
endfunction()

# kintrail_add_fuzzer(NAME SOURCES ... LIBS ...): a libFuzzer target, only
# with KINTRAIL_FUZZ=ON (configure with CC=clang CXX=clang++).
function(kintrail_add_fuzzer name)
  if(NOT KINTRAIL_FUZZ)
    return()
  endif()
  cmake_parse_arguments(F "" "" "SOURCES;LIBS" ${ARGN})
  add_executable(${name} ${F_SOURCES})
  target_compile_options(${name} PRIVATE -fsanitize=fuzzer,address,undefined)
  target_link_options(${name} PRIVATE -fsanitize=fuzzer,address,undefined)
  target_link_libraries(${name} PRIVATE ${F_LIBS})
endfunction()

# kintrail_shared_library(TARGET ALIAS VERSION SOVERSION): the common settings
# of a delivered shared library (hidden symbols, versioned soname).
function(kintrail_shared_library target)
  cmake_parse_arguments(L "" "VERSION;SOVERSION" "" ${ARGN})
  set_target_properties(${target} PROPERTIES
    VERSION ${L_VERSION} SOVERSION ${L_SOVERSION}
    CXX_VISIBILITY_PRESET hidden C_VISIBILITY_PRESET hidden
    VISIBILITY_INLINES_HIDDEN ON)
endfunction()

# The installed layout (FHS under the install prefix): programs in bin/, the
# private shared libraries in lib/kintrail/ (the server's own copies in
# lib/kintrail-server/, so that its package needs nothing of the client), the
# files delivered beside the programs in share/kintrail/. Two install
# components, one per Debian package: `client` and `server`.
set(KINTRAIL_INSTALL_LIBDIR lib/kintrail)
set(KINTRAIL_INSTALL_SERVER_LIBDIR lib/kintrail-server)
set(KINTRAIL_INSTALL_DATADIR share/kintrail)
set(KINTRAIL_INSTALL_SERVER_DATADIR share/kintrail-server)

# kintrail_install_library(TARGET [SERVER]): installs a shared library for the
# client and, with SERVER, a copy for the server. A library finds the others
# beside itself.
function(kintrail_install_library target)
  cmake_parse_arguments(L "SERVER" "" "" ${ARGN})
  set_target_properties(${target} PROPERTIES INSTALL_RPATH "$ORIGIN")
  install(TARGETS ${target} LIBRARY DESTINATION ${KINTRAIL_INSTALL_LIBDIR} NAMELINK_SKIP COMPONENT client)
  if(L_SERVER)
    install(TARGETS ${target} LIBRARY DESTINATION ${KINTRAIL_INSTALL_SERVER_LIBDIR} NAMELINK_SKIP COMPONENT server)
  endif()
endfunction()

# kintrail_install_program(TARGET): a client program into bin/.
function(kintrail_install_program target)
  install(TARGETS ${target} RUNTIME DESTINATION bin COMPONENT client)
endfunction()

# The programs' desktop icons are drawn at build time into this icon theme
# folder, one PNG per size (hicolor/<size>x<size>/apps/<name>.png).
set(KINTRAIL_ICON_SIZES 16 22 24 32 48 64 128 256)
set(KINTRAIL_ICON_THEME_DIR ${CMAKE_BINARY_DIR}/icons/hicolor)

# kintrail_icon_files(NAME OUT): the icon files of NAME at every size.
function(kintrail_icon_files name out)
  set(files)
  foreach(size ${KINTRAIL_ICON_SIZES})
    list(APPEND files ${KINTRAIL_ICON_THEME_DIR}/${size}x${size}/apps/${name}.png)
  endforeach()
  set(${out} ${files} PARENT_SCOPE)
endfunction()
