# A crawl makes millions of small records and texts: mimalloc keeps no header beside each and
# rounds to finer sizes than the C library's allocator, so a large project takes less memory
# and less time. The programs link it ahead of everything, so it answers every malloc of the
# process. Sanitizer builds keep their own allocators.
option(LINKMOOR_MIMALLOC "Link the programs with mimalloc when it is installed" ON)

function(linkmoor_use_allocator target)
    if(NOT LINKMOOR_MIMALLOC OR LINKMOOR_SANITIZE OR LINKMOOR_TSAN)
        return()
    endif()
    find_package(mimalloc CONFIG QUIET)
    if(NOT TARGET mimalloc)
        message(STATUS "mimalloc not found: ${target} uses the C library's allocator")
        return()
    endif()
    # Nothing names a mimalloc symbol, so the library must be kept when linking drops unused
    # ones, and it must come first for its malloc to be the one the process finds.
    get_target_property(library mimalloc IMPORTED_LOCATION_RELWITHDEBINFO)
    if(NOT library)
        get_target_property(library mimalloc LOCATION)
    endif()
    target_link_options(${target} BEFORE PRIVATE
        "LINKER:--push-state,--no-as-needed" "${library}" "LINKER:--pop-state")
endfunction()
