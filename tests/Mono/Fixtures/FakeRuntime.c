/* A runtime library with every entry point but two: mono_jit_init_version and
   mono_gc_collect are defined hidden, so a lookup by name does not find them. */
__attribute__((visibility("hidden"))) void mono_jit_init_version(void);
__attribute__((visibility("hidden"))) void mono_gc_collect(void);

#define MONO_FUNCTION(ret, name, params) void name(void) {}
#include "Runtime/Mono/Binding/MonoFunctionList.h"
#undef MONO_FUNCTION

/* What the adapters build on. */
void mono_runtime_set_main_args(void) {}
void mono_dl_fallback_register(void) {}
void mono_free(void) {}
void mono_config_parse_memory(void) {}
void mono_config_parse(void) {}
void mono_object_get_domain(void) {}
void mono_assembly_name_new(void) {}
void mono_assembly_name_free(void) {}
