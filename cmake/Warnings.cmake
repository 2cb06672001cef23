# Warnings for our own targets (not for googletest).
set(ZAMBER_WARNINGS -Wall -Wextra -Wpedantic -Wshadow -Wnon-virtual-dtor -Wcast-align -Woverloaded-virtual
    -Wnull-dereference -Wformat=2 -Wimplicit-fallthrough)
if(ZAMBER_WERROR)
  list(APPEND ZAMBER_WARNINGS -Werror)
endif()

function(zamber_warnings target)
  target_compile_options(${target} PRIVATE ${ZAMBER_WARNINGS})
endfunction()
