# Warnings for our own targets (not for googletest). The options are GCC's
# (and Clang's): the programs are built with mingw-w64, not with MSVC.
if(MSVC)
  message(FATAL_ERROR "Zamber is built with GCC (mingw-w64 on Windows, e.g. MSYS2); MSVC is not supported")
endif()
set(ZAMBER_WARNINGS -Wall -Wextra -Wpedantic -Wshadow -Wnon-virtual-dtor -Wcast-align -Woverloaded-virtual
    -Wnull-dereference -Wformat=2 -Wimplicit-fallthrough)
if(ZAMBER_WERROR)
  list(APPEND ZAMBER_WARNINGS -Werror)
endif()

function(zamber_warnings target)
  target_compile_options(${target} PRIVATE ${ZAMBER_WARNINGS})
endfunction()
