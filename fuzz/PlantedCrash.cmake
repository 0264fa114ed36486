# The bounded driver on a target whose planted fault aborts on inputs starting with "CRASH":
#   1. a corpus file that crashes is replayed, the driver dies and the keep file holds it;
#   2. from the near miss "CRASX" the mutations reach a crashing input, which the keep file holds.
# cmake -DDRIVER=<planted-crash driver> -DWORK=<folder> -P PlantedCrash.cmake
cmake_minimum_required(VERSION 3.25)

function(expect_crash case seconds expected_regex)
  set(corpus ${WORK}/${case}/corpus)
  set(keep ${WORK}/${case}/input)
  execute_process(COMMAND ${DRIVER} --seconds ${seconds} --keep ${keep} ${corpus}
                  RESULT_VARIABLE result OUTPUT_VARIABLE out ERROR_VARIABLE err)
  if(result EQUAL 0)
    message(FATAL_ERROR "${case}: the driver did not stop on the planted fault:\n${out}${err}")
  endif()
  if(NOT EXISTS ${keep})
    message(FATAL_ERROR "${case}: the crashing input was not left in ${keep}")
  endif()
  file(READ ${keep} kept)
  if(NOT kept MATCHES "${expected_regex}")
    message(FATAL_ERROR "${case}: ${keep} holds '${kept}', not the crashing input")
  endif()
  message(STATUS "${case}: the driver stopped (${result}) and left '${kept}' in ${keep}")
endfunction()

file(REMOVE_RECURSE ${WORK})
file(WRITE ${WORK}/replay/corpus/harmless "harmless")
file(WRITE ${WORK}/replay/corpus/planted "CRASH in a regression")
expect_crash(replay 0 "^CRASH in a regression$")

file(WRITE ${WORK}/mutation/corpus/near-miss "CRASX")
expect_crash(mutation 60 "^CRASH")
