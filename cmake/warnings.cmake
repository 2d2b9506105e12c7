# The warnings every target of ours builds with, as the interface library bodosvit_warnings.
# They are on for every build; they stop the build only where BODOSVIT_WERROR asks (the
# project's own scripts and CI), so that a packager's compiler, newer or older than ours,
# cannot break a build over a warning.
option(BODOSVIT_WERROR "Treat warnings as errors (on in the project's scripts and CI)" OFF)

add_library(bodosvit_warnings INTERFACE)
if(MSVC)
  target_compile_options(bodosvit_warnings INTERFACE /W4 /permissive- /utf-8
                         $<$<BOOL:${BODOSVIT_WERROR}>:/WX>)
else()
  target_compile_options(bodosvit_warnings INTERFACE
    -Wall -Wextra -Wpedantic -Wshadow -Wconversion -Wsign-conversion
    $<$<BOOL:${BODOSVIT_WERROR}>:-Werror>)
endif()
