# Checks that the phone library exports what the Java side looks up by name: JNI_OnLoad and the four natives
# (their C names exactly, misspellings included). Usage: cmake -DLIBRARY=path -P check_exports.cmake
execute_process(COMMAND nm -D --defined-only ${LIBRARY} OUTPUT_VARIABLE symbols RESULT_VARIABLE failed)
if(failed)
  message(FATAL_ERROR "nm -D ${LIBRARY} failed")
endif()
foreach(name JNI_OnLoad Java_com_varen_utils_NativeUtils_nativeBroadcastSpecialKeyUp
             Java_com_varen_utils_NativeUtils_nativeOnAdsResult
             Java_com_varen_utils_NativeUtils_nativeReportGameSerivesResult
             Java_com_varen_utils_NativeUtils_nativePushMessageReceived)
  if(NOT symbols MATCHES " T ${name}\n")
    message(FATAL_ERROR "${LIBRARY} does not export ${name}")
  endif()
  message(STATUS "exported: ${name}")
endforeach()
