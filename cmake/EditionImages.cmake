# The client's images of one language code. Images without words lie in images/shared; those
# with words are drawn for every code in images/<code> under the same file names
# (tools/make-resources.sh). A build embeds the shared set and the set of its code side by side
# under the one resource prefix the forms use, so the forms are the same in every edition.
#
# corvane_edition_images(IMAGES_DIR CODE OUT_FILES) sets OUT_FILES to the full paths of the
# images that the edition of CODE embeds: every file of images/shared and of images/CODE. It
# stops the configuration when CODE has no set, when its set lacks an image with words that
# another code has, or when a name is both shared and drawn per code.
set(CORVANE_IMAGE_CODES pl en cz ru)

function(corvane_edition_images images_dir code out_files)
  if(NOT code IN_LIST CORVANE_IMAGE_CODES)
    message(FATAL_ERROR "no images for the language code '${code}' (codes: ${CORVANE_IMAGE_CODES})")
  endif()
  set(_depends)
  if(NOT CMAKE_SCRIPT_MODE_FILE)
    set(_depends CONFIGURE_DEPENDS)
  endif()
  file(GLOB _shared ${_depends} RELATIVE ${images_dir}/shared ${images_dir}/shared/*)
  set(_all_words)
  foreach(_code IN LISTS CORVANE_IMAGE_CODES)
    file(GLOB _words_${_code} ${_depends} RELATIVE ${images_dir}/${_code} ${images_dir}/${_code}/*)
    list(APPEND _all_words ${_words_${_code}})
  endforeach()
  list(REMOVE_DUPLICATES _all_words)
  foreach(_name IN LISTS _all_words)
    if(NOT _name IN_LIST _words_${code})
      message(FATAL_ERROR "images/${code} lacks ${_name}, which another language has")
    endif()
    if(_name IN_LIST _shared)
      message(FATAL_ERROR "${_name} is both in images/shared and drawn per language")
    endif()
  endforeach()
  list(TRANSFORM _shared PREPEND ${images_dir}/shared/)
  set(_words ${_words_${code}})
  list(TRANSFORM _words PREPEND ${images_dir}/${code}/)
  set(_files ${_shared} ${_words})
  list(SORT _files)
  set(${out_files} ${_files} PARENT_SCOPE)
endfunction()
