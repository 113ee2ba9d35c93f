# Writes the binary caches of a game folder with the game itself: tavo --create-dumps run from the
# folder (it works in its own folder), headless, with its saves, log and single-instance lock in a
# scratch folder. The build fails when a cache is missing afterwards, so no pack ships without them.
#
#   cmake -DTAVO=<tavo> -DGAME=<game folder> -DSCRATCH=<scratch folder> -P CreateDumps.cmake
file(REMOVE_RECURSE "${SCRATCH}")
file(MAKE_DIRECTORY "${SCRATCH}/data" "${SCRATCH}/runtime")
file(CHMOD "${SCRATCH}/runtime" DIRECTORY_PERMISSIONS OWNER_READ OWNER_WRITE OWNER_EXECUTE)
file(COPY "${TAVO}" DESTINATION "${GAME}")
get_filename_component(program "${TAVO}" NAME)
execute_process(
  COMMAND ${CMAKE_COMMAND} -E env SDL_VIDEODRIVER=offscreen SDL_AUDIODRIVER=dummy LP_NUM_THREADS=0
          XDG_DATA_HOME=${SCRATCH}/data XDG_RUNTIME_DIR=${SCRATCH}/runtime ASAN_OPTIONS=detect_leaks=0
          "${GAME}/${program}" --create-dumps
  WORKING_DIRECTORY "${GAME}"
  RESULT_VARIABLE result)
file(REMOVE "${GAME}/${program}")
set(missing "")
foreach(cache properties/resources.bindump properties/sounds.bindump properties/clips.bindump
              properties/particles.bindump)
  if(NOT EXISTS "${GAME}/${cache}")
    list(APPEND missing ${cache})
  endif()
endforeach()
file(GLOB fonts "${GAME}/fonts/*.xml")
foreach(font ${fonts})
  if(NOT EXISTS "${font}.bindump")
    list(APPEND missing "${font}.bindump")
  endif()
endforeach()
if(NOT result EQUAL 0 OR missing)
  file(GLOB_RECURSE logs "${SCRATCH}/data/*.zqlog")
  set(log "")
  if(logs)
    list(GET logs 0 first)
    file(READ "${first}" log)
  endif()
  message(FATAL_ERROR "tavo --create-dumps (exit ${result}) left out: ${missing}\n${log}")
endif()
file(REMOVE_RECURSE "${SCRATCH}")
