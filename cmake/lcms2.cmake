# LittleCMS reads and checks the colour profiles of the payload (dsrtool) and builds them (payloadgen).
# The native build uses the system's package; the Windows build compiles the library from its source
# package, which scripts/setup fetches next to expat's. Either way the target is lcms2::lcms2.
if(WIN32)
  set(LCMS2_SOURCE_DIR "${PROJECT_SOURCE_DIR}/third_party/lcms2-src" CACHE PATH "LittleCMS source tree")
  if(NOT EXISTS "${LCMS2_SOURCE_DIR}/src/cmsxform.c")
    message(FATAL_ERROR "LittleCMS source not found in ${LCMS2_SOURCE_DIR}; run scripts/setup")
  endif()
  # The library's own file list (its meson.build names the same files).
  set(lcms2_sources
      cmsalpha.c cmscam02.c cmscgats.c cmscnvrt.c cmserr.c cmsgamma.c cmsgmt.c cmshalf.c cmsintrp.c
      cmsio0.c cmsio1.c cmslut.c cmsmd5.c cmsmtrx.c cmsnamed.c cmsopt.c cmspack.c cmspcs.c cmsplugin.c
      cmsps2.c cmssamp.c cmssm.c cmstypes.c cmsvirt.c cmswtpnt.c cmsxform.c)
  list(TRANSFORM lcms2_sources PREPEND "${LCMS2_SOURCE_DIR}/src/")
  add_library(lcms2 STATIC ${lcms2_sources})
  target_include_directories(lcms2 SYSTEM PUBLIC "${LCMS2_SOURCE_DIR}/include")
  # A static library (no CMS_DLL): plain calling convention, no import declarations. Its locks are
  # Windows critical sections; gmtime_s is the thread-safe clock of the MinGW runtime.
  target_compile_definitions(lcms2 PRIVATE HasTHREADS=1 HAVE_GMTIME_S=1)
  # Third-party code: our warning set is not its.
  target_compile_options(lcms2 PRIVATE -w)
  add_library(lcms2::lcms2 ALIAS lcms2)
else()
  find_package(PkgConfig REQUIRED)
  pkg_check_modules(LCMS2 REQUIRED IMPORTED_TARGET GLOBAL lcms2)
  add_library(lcms2::lcms2 ALIAS PkgConfig::LCMS2)
endif()
