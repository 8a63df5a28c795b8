# The image sets of the four editions, worked out as each edition's build does it, without
# building them: run as cmake -DSOURCE_DIR=<tree> -P editionimages.cmake.
#   - every image that a form or the code names under the images' resource prefix is embedded
#     in every edition, exactly once;
#   - an image drawn per language comes from the folder of the edition's code, and outside the
#     Polish edition it is not the Polish drawing;
#   - a language folder that lacks an image the others have, and an unknown code, stop the
#     configuration with a message that names them.
cmake_minimum_required(VERSION 3.25)
include(${SOURCE_DIR}/cmake/EditionImages.cmake)
set(images ${SOURCE_DIR}/downloader/resources/images)
set(failures)

file(GLOB_RECURSE sources ${SOURCE_DIR}/downloader/*.ui ${SOURCE_DIR}/downloader/*.cpp)
set(named)
foreach(source IN LISTS sources)
  file(READ ${source} text)
  string(REGEX MATCHALL ":/Corvane/pl/CorvaneData/pl/[A-Za-z0-9_.-]+" found "${text}")
  list(APPEND named ${found})
endforeach()
list(TRANSFORM named REPLACE ".*/" "")
list(REMOVE_DUPLICATES named)
list(LENGTH named named_count)
if(named_count LESS 10)
  list(APPEND failures "the forms name only ${named_count} images: ${named}")
endif()

foreach(code IN LISTS CORVANE_IMAGE_CODES)
  corvane_edition_images(${images} ${code} files)
  foreach(name IN LISTS named)
    set(matches ${files})
    list(FILTER matches INCLUDE REGEX "/${name}$")
    list(LENGTH matches count)
    if(NOT count EQUAL 1)
      list(APPEND failures "${code}: ${name} embedded ${count} times (${matches})")
    endif()
  endforeach()
  foreach(file IN LISTS files)
    get_filename_component(dir ${file} DIRECTORY)
    get_filename_component(name ${file} NAME)
    if(dir STREQUAL "${images}/shared")
      continue()
    endif()
    if(NOT dir STREQUAL "${images}/${code}")
      list(APPEND failures "${code}: ${name} taken from ${dir}")
    elseif(NOT code STREQUAL "pl")
      file(SHA1 ${file} mine)
      file(SHA1 ${images}/pl/${name} polish)
      if(mine STREQUAL polish)
        list(APPEND failures "${code}: ${name} is the Polish drawing")
      endif()
    endif()
  endforeach()
endforeach()

# Broken sets: a copy of the images with one drawing missing, and a code without a folder.
set(copy ${CMAKE_CURRENT_BINARY_DIR}/editionimages-broken)
file(REMOVE_RECURSE ${copy})
file(COPY ${images}/ DESTINATION ${copy})
file(REMOVE ${copy}/cz/button-shop.png)
file(WRITE ${copy}/probe.cmake
  "cmake_minimum_required(VERSION 3.25)\ninclude(${SOURCE_DIR}/cmake/EditionImages.cmake)\ncorvane_edition_images(${copy} \${CODE} files)\n")
foreach(case "cz;images/cz lacks button-shop.png" "de;no images for the language code 'de'")
  list(GET case 0 code)
  list(GET case 1 expected)
  execute_process(COMMAND ${CMAKE_COMMAND} -DCODE=${code} -P ${copy}/probe.cmake
                  RESULT_VARIABLE rc OUTPUT_VARIABLE out ERROR_VARIABLE err)
  string(FIND "${err}" "${expected}" at)
  if(rc EQUAL 0 OR at EQUAL -1)
    list(APPEND failures "code ${code} with a broken set: exit ${rc}, said: ${err}")
  endif()
endforeach()
file(REMOVE_RECURSE ${copy})

if(failures)
  list(JOIN failures "\n  " text)
  message(FATAL_ERROR "edition images:\n  ${text}")
endif()
message(STATUS "edition images: ${CORVANE_IMAGE_CODES} each embed ${named_count} named images")
