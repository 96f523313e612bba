# pugixml is the XML library of both builds. The native build uses the system's package; the
# Windows build compiles the library from its source package, which scripts/setup fetches; so does
# the fuzz build, so that the parser is instrumented too.
if(WIN32 OR DURAVIX_FUZZ)
  set(PUGIXML_SOURCE_DIR "${PROJECT_SOURCE_DIR}/third_party/pugixml-src" CACHE PATH "pugixml source tree")
  if(NOT EXISTS "${PUGIXML_SOURCE_DIR}/src/pugixml.cpp")
    message(FATAL_ERROR "pugixml source not found in ${PUGIXML_SOURCE_DIR}; run scripts/setup")
  endif()
  add_library(pugixml STATIC "${PUGIXML_SOURCE_DIR}/src/pugixml.cpp")
  target_include_directories(pugixml SYSTEM PUBLIC "${PUGIXML_SOURCE_DIR}/src")
  add_library(pugixml::pugixml ALIAS pugixml)
else()
  find_package(pugixml REQUIRED)
endif()
