# The managed side of the scripting host: the C# compiler, the runtime files of
# Debian's Mono, the engine assembly ZentuEngine.dll, and two functions:
#
#   engine_add_managed_assembly(<name> OUTPUT <path.dll> SOURCES <.cs...>
#                               [REFERENCES <dll...>] [DEPENDS <target...>])
#     Compiles C# with mcs into a library referencing ZentuEngine.dll (line tables
#     in <path.dll>.mdb, which the runtime reads for stack traces). Target <name>.
#
#   engine_stage_data_folder(<target> <data_dir> [ASSEMBLIES <dll...>] [DEPENDS <target...>])
#     Lays out <data_dir>/Managed (ZentuEngine.dll and the class libraries scripts
#     use, copied, plus the given assemblies) and <data_dir>/Mono (the runtime
#     library as "mono.dll", its native helper, etc/mono/config). Target <target>.

find_program(ENGINE_MCS mcs REQUIRED)

find_file(ENGINE_MONO_RUNTIME_LIBRARY NAMES libmonosgen-2.0.so.1 PATHS /usr/lib /usr/lib/x86_64-linux-gnu NO_DEFAULT_PATH REQUIRED)
find_file(ENGINE_MONO_NATIVE_LIBRARY NAMES libmono-native.so.0 libmono-native.so PATHS /usr/lib /usr/lib/x86_64-linux-gnu NO_DEFAULT_PATH REQUIRED)
find_path(ENGINE_MONO_CLASS_LIBRARY_DIR NAMES mscorlib.dll PATHS /usr/lib/mono/4.5 NO_DEFAULT_PATH REQUIRED)

# What scripts may reference: the core library and the few class libraries it needs.
set(ENGINE_MONO_CLASS_LIBRARIES mscorlib.dll System.dll System.Core.dll System.Xml.dll
    System.Configuration.dll System.Security.dll Mono.Security.dll)

set(ENGINE_MANAGED_OUTPUT_DIR ${CMAKE_BINARY_DIR}/Managed)
set(ENGINE_ASSEMBLY ${ENGINE_MANAGED_OUTPUT_DIR}/ZentuEngine.dll)
set(ENGINE_MONO_CONFIG_TEMPLATE ${CMAKE_CURRENT_LIST_DIR}/mono-config.xml)

function(engine_add_managed_assembly name)
  cmake_parse_arguments(ARG "" "OUTPUT" "SOURCES;REFERENCES;DEPENDS" ${ARGN})
  if(NOT ARG_OUTPUT OR NOT ARG_SOURCES)
    message(FATAL_ERROR "engine_add_managed_assembly(${name}): OUTPUT and SOURCES are required")
  endif()
  set(references "")
  set(dependencies ${ARG_SOURCES})
  if(NOT name STREQUAL "ZentuEngine")
    list(APPEND references "-r:${ENGINE_ASSEMBLY}")
    list(APPEND dependencies ${ENGINE_ASSEMBLY})
  endif()
  foreach(reference IN LISTS ARG_REFERENCES)
    list(APPEND references "-r:${reference}")
    if(IS_ABSOLUTE "${reference}")
      list(APPEND dependencies ${reference})
    endif()
  endforeach()
  get_filename_component(output_dir ${ARG_OUTPUT} DIRECTORY)
  add_custom_command(
    OUTPUT ${ARG_OUTPUT} ${ARG_OUTPUT}.mdb
    COMMAND ${CMAKE_COMMAND} -E make_directory ${output_dir}
    COMMAND ${ENGINE_MCS} -nologo -debug -target:library -warnaserror- -nowarn:169,414,649
            -out:${ARG_OUTPUT} ${references} ${ARG_SOURCES}
    DEPENDS ${dependencies}
    COMMENT "Compiling managed assembly ${name}"
    VERBATIM)
  add_custom_target(${name} ALL DEPENDS ${ARG_OUTPUT})
  if(NOT name STREQUAL "ZentuEngine")
    add_dependencies(${name} ZentuEngine)
  endif()
  foreach(dependency IN LISTS ARG_DEPENDS)
    add_dependencies(${name} ${dependency})
  endforeach()
endfunction()

function(engine_stage_data_folder target data_dir)
  cmake_parse_arguments(ARG "" "" "ASSEMBLIES;DEPENDS" ${ARGN})
  set(managed ${data_dir}/Managed)
  set(mono ${data_dir}/Mono)
  set(outputs "")
  set(commands "")
  foreach(library IN LISTS ENGINE_MONO_CLASS_LIBRARIES)
    list(APPEND outputs ${managed}/${library})
    add_custom_command(OUTPUT ${managed}/${library}
      COMMAND ${CMAKE_COMMAND} -E make_directory ${managed}
      COMMAND ${CMAKE_COMMAND} -E copy ${ENGINE_MONO_CLASS_LIBRARY_DIR}/${library} ${managed}/${library}
      DEPENDS ${ENGINE_MONO_CLASS_LIBRARY_DIR}/${library} VERBATIM)
  endforeach()
  foreach(assembly IN LISTS ENGINE_ASSEMBLY ARG_ASSEMBLIES)
    get_filename_component(leaf ${assembly} NAME)
    list(APPEND outputs ${managed}/${leaf})
    add_custom_command(OUTPUT ${managed}/${leaf}
      COMMAND ${CMAKE_COMMAND} -E make_directory ${managed}
      COMMAND ${CMAKE_COMMAND} -E copy ${assembly} ${managed}/${leaf}
      COMMAND ${CMAKE_COMMAND} -E copy ${assembly}.mdb ${managed}/${leaf}.mdb
      DEPENDS ${assembly} VERBATIM)
  endforeach()
  list(APPEND outputs ${mono}/mono.dll ${mono}/libmono-native.so ${mono}/etc/mono/config)
  add_custom_command(OUTPUT ${mono}/mono.dll
    COMMAND ${CMAKE_COMMAND} -E make_directory ${mono}
    COMMAND ${CMAKE_COMMAND} -E copy ${ENGINE_MONO_RUNTIME_LIBRARY} ${mono}/mono.dll
    DEPENDS ${ENGINE_MONO_RUNTIME_LIBRARY} VERBATIM)
  add_custom_command(OUTPUT ${mono}/libmono-native.so
    COMMAND ${CMAKE_COMMAND} -E make_directory ${mono}
    COMMAND ${CMAKE_COMMAND} -E copy ${ENGINE_MONO_NATIVE_LIBRARY} ${mono}/libmono-native.so
    DEPENDS ${ENGINE_MONO_NATIVE_LIBRARY} VERBATIM)
  add_custom_command(OUTPUT ${mono}/etc/mono/config
    COMMAND ${CMAKE_COMMAND} -E make_directory ${mono}/etc/mono
    COMMAND ${CMAKE_COMMAND} -E copy ${ENGINE_MONO_CONFIG_TEMPLATE} ${mono}/etc/mono/config
    DEPENDS ${ENGINE_MONO_CONFIG_TEMPLATE} VERBATIM)
  add_custom_target(${target} ALL DEPENDS ${outputs})
  add_dependencies(${target} ZentuEngine)
  foreach(dependency IN LISTS ARG_DEPENDS)
    add_dependencies(${target} ${dependency})
  endforeach()
endfunction()

file(GLOB ENGINE_ASSEMBLY_SOURCES CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/Managed/ZentuEngine/*.cs)
engine_add_managed_assembly(ZentuEngine OUTPUT ${ENGINE_ASSEMBLY} SOURCES ${ENGINE_ASSEMBLY_SOURCES})
