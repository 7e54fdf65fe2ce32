# Checks the phone library's face: it exports what the Java side looks up by name, JNI_OnLoad and the four
# natives (their C names exactly, misspellings included), with EXACT=ON nothing else, and it needs no shared
# library beyond those of NEEDED (a phone has none of the desktop's X11 or sound servers).
# Usage: cmake -DLIBRARY=path -DNM=nm -DREADELF=readelf [-DEXACT=ON] -DNEEDED="libA.so;..." -P check_exports.cmake
cmake_minimum_required(VERSION 3.25)
set(natives JNI_OnLoad Java_com_varen_utils_NativeUtils_nativeBroadcastSpecialKeyUp
            Java_com_varen_utils_NativeUtils_nativeOnAdsResult
            Java_com_varen_utils_NativeUtils_nativeReportGameSerivesResult
            Java_com_varen_utils_NativeUtils_nativePushMessageReceived)

execute_process(COMMAND ${NM} -D --defined-only ${LIBRARY} OUTPUT_VARIABLE symbols RESULT_VARIABLE failed)
if(failed)
  message(FATAL_ERROR "${NM} -D ${LIBRARY} failed")
endif()
foreach(name ${natives})
  if(NOT symbols MATCHES " T ${name}\n")
    message(FATAL_ERROR "${LIBRARY} does not export ${name}")
  endif()
  message(STATUS "exported: ${name}")
endforeach()
if(EXACT)
  string(REGEX MATCHALL "[^\n]+" lines "${symbols}")
  foreach(line ${lines})
    string(REGEX REPLACE "^.* " "" name "${line}")
    if(NOT name IN_LIST natives)
      message(FATAL_ERROR "${LIBRARY} exports more than the natives: ${line}")
    endif()
  endforeach()
  message(STATUS "nothing else exported")
endif()

execute_process(COMMAND ${READELF} -d ${LIBRARY} OUTPUT_VARIABLE dynamic RESULT_VARIABLE failed)
if(failed)
  message(FATAL_ERROR "${READELF} -d ${LIBRARY} failed")
endif()
string(REGEX MATCHALL "\\(NEEDED\\)[^\n]*\\[[^]\n]+\\]" entries "${dynamic}")
foreach(entry ${entries})
  string(REGEX REPLACE ".*\\[(.+)\\]" "\\1" soname "${entry}")
  string(REGEX REPLACE "\\.so.*" ".so" base "${soname}")
  # The system's dynamic loader (ld-linux-*.so on glibc, named where a library calls into it) is no dependency.
  if(NOT base IN_LIST NEEDED AND NOT base MATCHES "^ld-linux")
    message(FATAL_ERROR "${LIBRARY} needs ${soname}, which is not among the libraries a phone build ships or has")
  endif()
  message(STATUS "needs: ${soname}")
endforeach()
