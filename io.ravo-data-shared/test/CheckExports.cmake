# Fails when the shared library exports anything (function, object, unique or weak symbol) other
# than the ravo_ and ovs_ C functions, or when one of the C header's functions is missing.
set(expected
  ravo_open ravo_close ravo_get_last_error_string ravo_has_recalibrated_state
  ravo_set_num_threads ravo_read_scans_v2 ravo_read_scans_internal
  ravo_read_korix_msms ravo_read_korix_msms_for_frame ravo_read_korix_msms_v2
  ravo_read_korix_msms_for_frame_v2 ravo_read_korix_profile_msms
  ravo_read_korix_profile_msms_for_frame ravo_read_korix_profile_msms_v2
  ravo_read_korix_profile_msms_for_frame_v2 ravo_extract_centroided_spectrum_for_frame
  ravo_extract_profile_for_frame
  ovs_open ovs_close ovs_get_last_error_string ovs_has_recalibrated_state ovs_set_num_threads
  ovs_read_line_spectrum ovs_read_line_spectrum_with_width ovs_read_profile_spectrum)

execute_process(COMMAND nm -D --defined-only ${LIBRARY} OUTPUT_VARIABLE symbols RESULT_VARIABLE rc)
if(NOT rc EQUAL 0)
  message(FATAL_ERROR "nm failed on ${LIBRARY}")
endif()
string(REPLACE "\n" ";" lines "${symbols}")
set(unexpected "")
set(functions "")
foreach(line IN LISTS lines)
  if(line MATCHES "^[0-9a-f]* *([A-Za-z]) (.+)$")
    set(name ${CMAKE_MATCH_2})
    if(CMAKE_MATCH_1 STREQUAL "T")
      list(APPEND functions ${name})
    endif()
    if(NOT name MATCHES "^(ravo_|ovs_|_init$|_fini$)")
      list(APPEND unexpected ${name})
    endif()
  endif()
endforeach()
if(unexpected)
  message(FATAL_ERROR "Unexpected exported symbols: ${unexpected}")
endif()
set(missing "")
foreach(name IN LISTS expected)
  list(FIND functions ${name} at)
  if(at EQUAL -1)
    list(APPEND missing ${name})
  endif()
endforeach()
if(missing)
  message(FATAL_ERROR "Missing exported functions: ${missing}")
endif()
