# expat judges whether a document is well-formed XML before the device description readers see it.
# The native build uses the system's package; the Windows build compiles the library from its source
# package, which scripts/setup fetches next to pugixml's.
if(WIN32)
  set(EXPAT_SOURCE_DIR "${PROJECT_SOURCE_DIR}/third_party/expat-src/expat" CACHE PATH "expat source tree")
  if(NOT EXISTS "${EXPAT_SOURCE_DIR}/lib/xmlparse.c")
    message(FATAL_ERROR "expat source not found in ${EXPAT_SOURCE_DIR}; run scripts/setup")
  endif()
  # The few settings expat's own configure step would find for MinGW-w64: little-endian, standard
  # headers, entropy from rand_s (chosen by expat itself on Windows), DTD support as in Debian's build.
  set(expat_config_dir "${CMAKE_BINARY_DIR}/expat-config")
  file(WRITE "${expat_config_dir}/expat_config.h.in" [=[
#ifndef EXPAT_CONFIG_H
#define EXPAT_CONFIG_H 1
#define BYTEORDER 1234
#define HAVE_STDINT_H 1
#define HAVE_STDLIB_H 1
#define HAVE_STRING_H 1
#define HAVE_MEMORY_H 1
#define HAVE_SYS_TYPES_H 1
#define HAVE_SYS_STAT_H 1
#define HAVE_INTTYPES_H 1
#define STDC_HEADERS 1
#define PACKAGE "expat"
#define XML_CONTEXT_BYTES 1024
#define XML_DTD 1
#define XML_NS 1
#endif
]=])
  configure_file("${expat_config_dir}/expat_config.h.in" "${expat_config_dir}/expat_config.h" COPYONLY)
  add_library(expat STATIC
    "${EXPAT_SOURCE_DIR}/lib/xmlparse.c"
    "${EXPAT_SOURCE_DIR}/lib/xmlrole.c"
    "${EXPAT_SOURCE_DIR}/lib/xmltok.c")
  target_include_directories(expat PRIVATE "${expat_config_dir}")
  target_include_directories(expat SYSTEM PUBLIC "${EXPAT_SOURCE_DIR}/lib")
  target_compile_definitions(expat PUBLIC XML_STATIC PRIVATE HAVE_EXPAT_CONFIG_H)
  # Third-party code: our warning set is not its.
  target_compile_options(expat PRIVATE -w)
  add_library(expat::expat ALIAS expat)
else()
  find_package(expat CONFIG QUIET)
  if(NOT TARGET expat::expat)
    find_package(EXPAT REQUIRED)
    add_library(expat::expat ALIAS EXPAT::EXPAT)
  endif()
endif()
