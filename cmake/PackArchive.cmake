# cmake -DROOT=<asset root> -DPASSWORD=<archive password> -P PackArchive.cmake
# Packs <root>/Assets into the data archive <root>/Assets/ZLT5.jet (entries named "Assets/..."),
# password protected. Sounds stay outside: the game reads them from the asset root. The archive
# is rebuilt only when a file is newer than it.
set(archive ${ROOT}/Assets/ZLT5.jet)
file(GLOB_RECURSE files LIST_DIRECTORIES false RELATIVE ${ROOT} ${ROOT}/Assets/*)
list(FILTER files EXCLUDE REGEX "^Assets/ZLT5\\.jet")
list(FILTER files EXCLUDE REGEX "^Assets/Audio/")

set(stale TRUE)
if(EXISTS ${archive})
  set(stale FALSE)
  foreach(f ${files})
    if(${ROOT}/${f} IS_NEWER_THAN ${archive})
      set(stale TRUE)
      break()
    endif()
  endforeach()
endif()
if(NOT stale)
  return()
endif()

file(REMOVE ${archive} ${archive}.tmp)
# Folder entries are kept (the archive lists folders from them); -X leaves out file attributes.
execute_process(
  COMMAND zip -q -r -X -P ${PASSWORD} ${archive}.tmp Assets -x Assets/ZLT5.jet.tmp Assets/ZLT5.jet "Assets/Audio/*"
  WORKING_DIRECTORY ${ROOT}
  RESULT_VARIABLE result)
if(NOT result EQUAL 0)
  message(FATAL_ERROR "Packing ${archive} failed (zip exit ${result})")
endif()
file(RENAME ${archive}.tmp ${archive})
