# SPDX-License-Identifier: GPL-3.0-or-later
# The hardening Debian builds its packages with (what `dpkg-buildflags` gives under
# hardening=+all): fortified libc calls, stack protector and stack clash protection,
# control-flow protection, position-independent executables, and relocations that are
# read-only and bound at start-up. The `release` and `default` presets turn it on; the
# package build does too, for the flags Debian 12's dpkg-buildflags does not give yet
# (stack clash and control-flow protection).
if(MEVRO_SANITIZE OR MEVRO_BUILD_FUZZ)
  message(FATAL_ERROR "MEVRO_HARDEN does not go with the sanitizer or fuzzing builds")
endif()

# -Wformat=2 of the warnings above already takes in -Wformat. Control-flow protection
# exists on x86 only, so each flag is given where the compiler takes it.
include(CheckCXXCompilerFlag)
add_compile_options(-fstack-protector-strong -Werror=format-security)
foreach(flag -fstack-clash-protection -fcf-protection)
  string(MAKE_C_IDENTIFIER "MEVRO_HAS${flag}" have_flag)
  check_cxx_compiler_flag(${flag} ${have_flag})
  if(${have_flag})
    add_compile_options(${flag})
  endif()
endforeach()
# Fortified calls need an optimising build; a Debug build would only get glibc's warning.
add_compile_definitions($<$<NOT:$<CONFIG:Debug>>:_FORTIFY_SOURCE=2>)

set(CMAKE_POSITION_INDEPENDENT_CODE ON)
include(CheckPIESupported)
check_pie_supported(LANGUAGES CXX)

add_link_options(LINKER:-z,relro LINKER:-z,now)
