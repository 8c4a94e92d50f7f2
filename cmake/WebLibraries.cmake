# The libraries of the browser build, made for WebAssembly by scripts/web.sh from Debian's source
# packages into a cache folder keyed by their versions; PW_WEB_LIBS names that folder.
set(PW_WEB_LIBS "$ENV{PW_WEB_LIBS}" CACHE PATH "Folder of the web build's libraries (scripts/web.sh makes it)")
if(NOT EXISTS "${PW_WEB_LIBS}/done")
  message(FATAL_ERROR "No web libraries in '${PW_WEB_LIBS}': build with scripts/web.sh")
endif()
set(PW_BUILD_TESTS OFF)
set(PW_BUILD_BENCH OFF)
add_library(twig_web_libraries INTERFACE)
target_include_directories(twig_web_libraries SYSTEM INTERFACE ${PW_WEB_LIBS}/include)
target_link_libraries(twig_web_libraries INTERFACE ${PW_WEB_LIBS}/lib/libsqlite3.a ${PW_WEB_LIBS}/lib/libdeflate.a
  ${PW_WEB_LIBS}/lib/libpugixml.a)
# RapidJSON's iterator comparisons, as C++20 reads them in clang (the library's header).
add_compile_options(-Wno-ambiguous-reversed-operator)
