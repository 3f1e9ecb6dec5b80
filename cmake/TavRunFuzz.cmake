# One reproducible fuzz run (see tav_fuzz in TavoretTargets.cmake): the
# committed corpus, a fixed seed and a fixed number of inputs. Invoked as
#   cmake -DFUZZER=<exe> -DCORPUS=<folder> -DSCRATCH=<folder>
#         -DFAILURES=<folder> -DRUNS=<n> -P TavRunFuzz.cmake
# The scratch folder takes what the run finds and is emptied first, so the
# next run starts from the committed corpus again. No run is cut by time: a
# slow machine runs the same inputs as a fast one, only longer.
foreach(var FUZZER CORPUS SCRATCH FAILURES RUNS)
  if(NOT DEFINED ${var})
    message(FATAL_ERROR "TavRunFuzz.cmake: ${var} not given")
  endif()
endforeach()
if(NOT IS_DIRECTORY ${CORPUS})
  message(FATAL_ERROR "no committed corpus at ${CORPUS}")
endif()
file(REMOVE_RECURSE ${SCRATCH})
file(MAKE_DIRECTORY ${SCRATCH} ${FAILURES})
execute_process(COMMAND ${FUZZER} -seed=1 -runs=${RUNS}
                        -rss_limit_mb=4096 -artifact_prefix=${FAILURES}/ ${SCRATCH} ${CORPUS}
                RESULT_VARIABLE result)
if(NOT result EQUAL 0)
  message(FATAL_ERROR "${FUZZER} failed (${result}); the failing input is in ${FAILURES}: "
                      "add it to ${CORPUS} once the fault is fixed")
endif()
