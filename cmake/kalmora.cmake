# Flags and definitions shared by every target of the project.
function(kal_project_target target)
  target_include_directories(${target} PRIVATE ${PROJECT_SOURCE_DIR} ${PROJECT_BINARY_DIR})
  target_compile_options(${target} PRIVATE -Wall -Wextra
    $<$<COMPILE_LANGUAGE:CXX>:-fno-exceptions>
    # __FILE__ names the file as it stands in the tree (widgets/ruk-x.cc).
    -fmacro-prefix-map=${PROJECT_SOURCE_DIR}/=
    # g++ 12 at -O3 reports copies inlined from libstdc++ (string
    # concatenation, vectors from initializer lists) as overlapping,
    # out-of-bounds or over-reading: known false positives. The other
    # builds keep these warnings.
    $<$<AND:$<CXX_COMPILER_ID:GNU>,$<CONFIG:Release>>:-Wno-restrict -Wno-array-bounds -Wno-stringop-overread>)
  target_compile_definitions(${target} PRIVATE
    # GLib's deprecation warnings stay on: the tree builds clean against
    # GLib 2.74, and a call GLib retires shows up at once.
    GDK_PIXBUF_DISABLE_DEPRECATION_WARNINGS
    # The product's one message catalogue (glib/gi18n-lib.h uses it).
    GETTEXT_PACKAGE="Kalmora"
    KAL_VERSION="${KAL_VERSION}"
    KAL_VELK_VERSION="${KAL_VELK_VERSION}"
    KAL_SOURCE_DIR="${PROJECT_SOURCE_DIR}"
    KAL_BUILD_DIR="${PROJECT_BINARY_DIR}")
  target_link_libraries(${target} PRIVATE PkgConfig::GTK2 PkgConfig::TDB PkgConfig::PNG
    PkgConfig::JPEG)
endfunction()

# One static library per subsystem folder. Sources are picked up by glob so
# that a new type is one new header/source pair and nothing else.
function(kal_add_subsystem target domain)
  set(dirs ${ARGN})
  if(NOT dirs)
    set(dirs .)
  endif()
  set(sources)
  foreach(dir ${dirs})
    file(GLOB found CONFIGURE_DEPENDS
      ${CMAKE_CURRENT_SOURCE_DIR}/${dir}/*.cc ${CMAKE_CURRENT_SOURCE_DIR}/${dir}/*.c)
    list(APPEND sources ${found})
  endforeach()
  list(FILTER sources EXCLUDE REGEX "/main\\.cc$")
  if(NOT sources)
    set(stub ${CMAKE_CURRENT_BINARY_DIR}/${target}-empty.cc)
    file(WRITE ${stub} "// no sources yet\n")
    set(sources ${stub})
  endif()
  add_library(${target} STATIC ${sources})
  kal_project_target(${target})
  if(domain)
    target_compile_definitions(${target} PRIVATE G_LOG_DOMAIN="${domain}")
  endif()
endfunction()
