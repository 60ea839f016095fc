# The plug-in's resources (dialog templates, string table, bitmap) come from
# one script, resources/tollex.rc:
#   Windows: compiled by the resource compiler into Tollex.dll (and into the
#            test executable, whose own resources the tests read);
#   elsewhere: turned into C++ tables by resources/rc_tables.cpp and compiled
#            into the plug-in and the tests with the plug-in's code page.
# Included by the top-level CMakeLists.txt after the plug-in and the tests
# are defined.
include_guard(GLOBAL)
set(TOLLEX_RC_SCRIPT ${CMAKE_SOURCE_DIR}/resources/tollex.rc)
file(GLOB TOLLEX_RC_BITMAPS CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/resources/bitmaps/*.bmp)

if(WIN32)
  # windres is run directly: the compile options of the C++ sources
  # (-Wall ...) mean nothing to it.
  find_program(TOLLEX_WINDRES NAMES ${CMAKE_RC_COMPILER} i686-w64-mingw32-windres windres REQUIRED)
  set(TOLLEX_RC_OBJECT ${CMAKE_BINARY_DIR}/generated/tollex_rc.o)
  add_custom_command(
    OUTPUT ${TOLLEX_RC_OBJECT}
    COMMAND ${CMAKE_COMMAND} -E make_directory ${CMAKE_BINARY_DIR}/generated
    COMMAND ${TOLLEX_WINDRES} -I${CMAKE_SOURCE_DIR}/resources -i ${TOLLEX_RC_SCRIPT} -O coff -o ${TOLLEX_RC_OBJECT}
    DEPENDS ${TOLLEX_RC_SCRIPT} ${TOLLEX_RC_BITMAPS}
    COMMENT "Compiling the plug-in's resources")
  add_custom_target(tollex_resources DEPENDS ${TOLLEX_RC_OBJECT})
  target_sources(Tollex PRIVATE ${TOLLEX_RC_OBJECT})
  # the window system libraries behind platform/ui/win32
  target_link_libraries(Tollex PRIVATE comctl32 comdlg32 gdi32 user32 ole32 oleaut32 uuid)
  if(TARGET tollex_tests)
    add_dependencies(tollex_tests tollex_resources)
    target_link_libraries(tollex_tests PRIVATE ${TOLLEX_RC_OBJECT} comctl32 comdlg32 gdi32 user32 ole32 oleaut32 uuid)
  endif()
else()
  add_executable(rc_tables ${CMAKE_SOURCE_DIR}/resources/rc_tables.cpp)
  set(TOLLEX_RC_TABLES ${CMAKE_BINARY_DIR}/generated/resource_tables.cpp)
  add_custom_command(
    OUTPUT ${TOLLEX_RC_TABLES}
    COMMAND ${CMAKE_COMMAND} -E make_directory ${CMAKE_BINARY_DIR}/generated
    COMMAND rc_tables ${TOLLEX_RC_SCRIPT} ${TOLLEX_RC_TABLES}
    DEPENDS rc_tables ${TOLLEX_RC_SCRIPT} ${TOLLEX_RC_BITMAPS}
    COMMENT "Making the resource tables")
  tollex_apply_codepages("${TOLLEX_RC_TABLES}")
  add_library(tollex_resources OBJECT ${TOLLEX_RC_TABLES})
  target_include_directories(tollex_resources PRIVATE ${CMAKE_SOURCE_DIR})
  set_target_properties(tollex_resources PROPERTIES POSITION_INDEPENDENT_CODE ON CXX_VISIBILITY_PRESET hidden)
  target_sources(Tollex PRIVATE $<TARGET_OBJECTS:tollex_resources>)
  # into the test executable itself, not the archive of plug-in code: the
  # tables must win over the empty ones the archive holds
  if(TARGET tollex_tests)
    target_sources(tollex_tests PRIVATE $<TARGET_OBJECTS:tollex_resources>)
  endif()
endif()
