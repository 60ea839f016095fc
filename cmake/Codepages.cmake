# Plug-in sources are UTF-8; each family's literals are stored in the code page
# its texts use. Big5 (950) is the default; the drafting shortcuts use GBK
# (936), and so do the Gallery sources named in TOLLEX_GBK_SOURCES.
set(TOLLEX_GBK_SOURCES "" CACHE INTERNAL "")
function(tollex_apply_codepages sources)
  foreach(src IN LISTS sources)
    get_filename_component(name ${src} NAME)
    if(src MATCHES "/shortcuts/" OR name MATCHES "_gbk\\.cpp$")
      set_source_files_properties(${src} PROPERTIES COMPILE_OPTIONS "-finput-charset=UTF-8;-fexec-charset=CP936")
    else()
      set_source_files_properties(${src} PROPERTIES COMPILE_OPTIONS "-finput-charset=UTF-8;-fexec-charset=CP950")
    endif()
  endforeach()
endfunction()
