# Fails when the shared library exports anything (function, object, unique or weak symbol) other
# than the ravo_ and ovs_ C functions, or when a function of the interface is not exported (as a
# function).
set(expected
  ravo_open ravo_close ravo_get_last_error_string ravo_has_recalibrated_state
  ravo_set_num_threads ravo_read_scans_v2 ravo_read_scans_internal
  ravo_index_to_mz ravo_mz_to_index
  ravo_scannum_to_oneoverk0 ravo_oneoverk0_to_scannum ravo_scannum_to_voltage
  ravo_voltage_to_scannum ravo_ccs_to_oneoverk0_for_mz ravo_oneoverk0_to_ccs_for_mz
  ravo_read_korix_msms ravo_read_korix_msms_for_frame ravo_read_korix_msms_v2
  ravo_read_korix_msms_for_frame_v2 ravo_read_korix_profile_msms
  ravo_read_korix_profile_msms_for_frame ravo_read_korix_profile_msms_v2
  ravo_read_korix_profile_msms_for_frame_v2 ravo_extract_centroided_spectrum_for_frame
  ravo_extract_profile_for_frame
  ovs_open ovs_close ovs_get_last_error_string ovs_has_recalibrated_state ovs_set_num_threads
  ovs_read_line_spectrum ovs_read_line_spectrum_with_width ovs_read_profile_spectrum
  ovs_index_to_mz ovs_mz_to_index)

execute_process(COMMAND nm -D --defined-only ${LIBRARY} OUTPUT_VARIABLE symbols RESULT_VARIABLE rc)
if(NOT rc EQUAL 0)
  message(FATAL_ERROR "nm failed on ${LIBRARY}")
endif()
string(REPLACE "\n" ";" lines "${symbols}")
set(unexpected "")
set(functions "")
foreach(line IN LISTS lines)
  if(line MATCHES "^[0-9a-f]* *([A-Za-z]) (.+)$")
    set(type ${CMAKE_MATCH_1})
    set(name ${CMAKE_MATCH_2})
    if(NOT name MATCHES "^(ravo_|ovs_|_init$|_fini$)")
      list(APPEND unexpected ${name})
    elseif(type STREQUAL "T")
      list(APPEND functions ${name})
    endif()
  endif()
endforeach()
if(unexpected)
  message(FATAL_ERROR "Unexpected exported symbols: ${unexpected}")
endif()
set(missing "")
foreach(name IN LISTS expected)
  list(FIND functions ${name} found)
  if(found EQUAL -1)
    list(APPEND missing ${name})
  endif()
endforeach()
if(missing)
  message(FATAL_ERROR "Functions of the interface not exported: ${missing}")
endif()
