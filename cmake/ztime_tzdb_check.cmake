# Where this ztime has no embedded zone table, a project that links
# ztime::tzdb is told so when CMake configures it, naming the targets and
# what brings the table, rather than by a compiler error (the program's own
# #include <ztime/tzdb.h> fails first where the header is not installed).
#
# ztime_check_tzdb_links(REASON) schedules the check for the end of the
# top-level directory, when every target's links are known; REASON is
# "no_directory" (ZTIME_TZDB_DIR does not exist) or "off"
# (ZTIME_BUILD_TZDB=OFF). CMake
# before 3.19 cannot defer a call: there the compiler's error stands.
include_guard(GLOBAL)

function(ztime_check_tzdb_links reason)
  get_property(scheduled GLOBAL PROPERTY ZTIME_TZDB_CHECK_REASON SET)
  set_property(GLOBAL PROPERTY ZTIME_TZDB_CHECK_REASON "${reason}")
  if(scheduled OR CMAKE_VERSION VERSION_LESS 3.19)
    return()
  endif()
  cmake_language(DEFER DIRECTORY "${CMAKE_SOURCE_DIR}" CALL _ztime_tzdb_refuse_links)
endfunction()

# The targets of directory and of every directory below it that link
# ztime::tzdb (or the stand-in behind the name), PRIVATE or not.
function(_ztime_tzdb_linking_targets directory out)
  set(found "")
  get_property(targets DIRECTORY "${directory}" PROPERTY BUILDSYSTEM_TARGETS)
  foreach(target IN LISTS targets)
    foreach(property LINK_LIBRARIES INTERFACE_LINK_LIBRARIES)
      get_target_property(links ${target} ${property})
      if(links AND "${links}" MATCHES "(^|[;<>:,])(ztime::tzdb|ztime_tzdb_unavailable)($|[;>,])")
        list(APPEND found ${target})
        break()
      endif()
    endforeach()
  endforeach()
  get_property(subdirectories DIRECTORY "${directory}" PROPERTY SUBDIRECTORIES)
  foreach(subdirectory IN LISTS subdirectories)
    _ztime_tzdb_linking_targets("${subdirectory}" below)
    list(APPEND found ${below})
  endforeach()
  set(${out} "${found}" PARENT_SCOPE)
endfunction()

function(_ztime_tzdb_refuse_links)
  _ztime_tzdb_linking_targets("${CMAKE_SOURCE_DIR}" targets)
  if(NOT targets)
    return()
  endif()
  get_property(reason GLOBAL PROPERTY ZTIME_TZDB_CHECK_REASON)
  if(reason STREQUAL "no_directory")
    set(why "its zone directory ZTIME_TZDB_DIR did not exist when ztime was configured. "
      "Configure ztime with -DZTIME_TZDB_DIR=<a compiled zone directory>")
  else()
    set(why "ztime was configured with ZTIME_BUILD_TZDB=OFF. Configure it with "
      "-DZTIME_BUILD_TZDB=ON")
  endif()
  string(REPLACE ";" ", " targets "${targets}")
  string(CONCAT why ${why})
  message(FATAL_ERROR "ztime::tzdb, linked by ${targets}, is not in this ztime: ${why}.")
endfunction()
