# cmake -DSOURCE_DIR=<root> -P no_roof_includes.cmake
# Fails, naming the lines, when the effects, screens, levels or ads include a header of app/ outside
# app/base/: the roof stands on them, so they ask the floor instead.
set(found "")
foreach(from effects screens levels ads)
  file(GLOB_RECURSE files ${SOURCE_DIR}/${from}/*.h ${SOURCE_DIR}/${from}/*.cpp)
  foreach(f ${files})
    file(STRINGS ${f} hits REGEX "^[ \t]*#[ \t]*include[ \t]*[\"<]app/[^/\">]+[\">]")
    foreach(h ${hits})
      list(APPEND found "${f}: ${h}")
    endforeach()
  endforeach()
endforeach()
if(found)
  list(JOIN found "\n" lines)
  message(FATAL_ERROR "only app/base/ is below the game; app/ itself stands above it:\n${lines}")
endif()
